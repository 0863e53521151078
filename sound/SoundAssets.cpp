/*
 * Adds three catalogue types to the given asset database, each under a string equal to its class
 * name, once the engine's audio types are registered in that database.
 */
#include "sound/SoundAssets.h"

#include "engine/assets/AssetDatabase.h"
#include "engine/audio/AudioAssets.h"
#include "sound/SO_MusicSettings.h"
#include "sound/SO_SceneObjectSounds.h"
#include "sound/SO_UiSounds.h"

namespace Vorn::Sound {

void RegisterSoundAssetTypes(eng::AssetDatabase& database) {
    eng::RegisterAudioAssetTypes(database);
    database.RegisterType<SO_UiSounds>("SO_UiSounds");
    database.RegisterType<SO_SceneObjectSounds>("SO_SceneObjectSounds");
    database.RegisterType<SO_MusicSettings>("SO_MusicSettings");
}

} // namespace Vorn::Sound
