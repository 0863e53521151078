#pragma once
namespace eng {
class AssetDatabase;

// Registers the audio asset kinds: "AudioClip", "AudioMixer", "AudioMixerGroup".
void RegisterAudioAssetTypes(AssetDatabase& database);
// Hands every clip of the database to the current audio output ahead of
// play (AudioSystem::Prepare), so that the first start of each does no work
// but the start. Call it after installing a backend.
void PrepareAudioClips(const AssetDatabase& database);
} // namespace eng
