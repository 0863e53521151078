/*
 * Ties the type names used in asset files to the audio classes; run it before loading files that
 * use them.
 */
#include "engine/audio/AudioAssets.h"

#include "engine/assets/AssetDatabase.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"

namespace eng {

void RegisterAudioAssetTypes(AssetDatabase& database) {
    database.RegisterType<AudioClip>("AudioClip");
    database.RegisterType<AudioMixer>("AudioMixer");
    database.RegisterType<AudioMixerGroup>("AudioMixerGroup");
}

} // namespace eng
