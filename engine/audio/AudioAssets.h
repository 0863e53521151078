#pragma once
namespace eng {
class AssetDatabase;

// Registers the audio asset kinds: "AudioClip", "AudioMixer", "AudioMixerGroup".
void RegisterAudioAssetTypes(AssetDatabase& database);
} // namespace eng
