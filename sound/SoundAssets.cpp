#include "sound/SoundAssets.h"

#include "engine/assets/AssetDatabase.h"
#include "engine/audio/AudioAssets.h"
#include "sound/SO_SceneObjectSounds.h"
#include "sound/SO_UiSounds.h"

namespace Vorn::Sound {

void RegisterSoundAssetTypes(eng::AssetDatabase& database) {
    eng::RegisterAudioAssetTypes(database);
    database.RegisterType<SO_UiSounds>("SO_UiSounds");
    database.RegisterType<SO_SceneObjectSounds>("SO_SceneObjectSounds");
}

} // namespace Vorn::Sound
