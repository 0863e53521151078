#pragma once
namespace eng {
class AssetDatabase;
}

namespace Vorn::Sound {
// Registers the sound asset kinds: SO_UiSounds, SO_SceneObjectSounds, SO_MusicSettings, and the engine's audio kinds
// (AudioClip, AudioMixer, AudioMixerGroup) with them, so call this instead of
// eng::RegisterAudioAssetTypes, not as well.
void RegisterSoundAssetTypes(eng::AssetDatabase& database);
} // namespace Vorn::Sound
