/*
 * Binds the audio asset classes to the type names written in asset JSON, and walks a loaded
 * database to hand its clips to whichever backend is current at that moment.
 */
#include "engine/audio/AudioAssets.h"

#include "engine/assets/AssetDatabase.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSystem.h"

namespace eng {

void RegisterAudioAssetTypes(AssetDatabase& database) {
    database.RegisterType<AudioClip>("AudioClip");
    database.RegisterType<AudioMixer>("AudioMixer");
    database.RegisterType<AudioMixerGroup>("AudioMixerGroup");
}

void PrepareAudioClips(const AssetDatabase& database) {
    for (const AudioClip* clip : database.FindAll<AudioClip>()) AudioSystem::Get().Prepare(*clip);
}

} // namespace eng
