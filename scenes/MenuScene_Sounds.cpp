/*
 * Assembles the menu's music object: the mixer group is looked up once and shared by the level
 * reader and the source, then the chord logic and its event listener are added.
 */
#include "scenes/MenuScene_Sounds.h"

#include "blackboard/CallOn.h"
#include "blackboard/GameEventListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/Scene.h"
#include "scenes/SceneAssets.h"
#include "sound/Sound_GetInitialMusicVolume.h"
#include "sound/Sound_MainMenuMusicLogic.h"

namespace scenes {

void BuildMenuSounds(eng::Scene& scene, eng::AssetDatabase& assets) {
    using namespace Vorn::Sound;
    eng::AudioMixerGroup* musicGroup = Find(assets, asset::MusicGroup);
    eng::GameObject& music = scene.CreateObject("Menu music");
    music.Add<Sound_GetInitialMusicVolume>([&](auto& m) { m._mixerGroup = musicGroup; });
    music.Add<eng::AudioSource>([&](eng::AudioSource& s) {
        // The scene has to begin in silence, since MusicStartDelay puts a pause before the first
        // chord.
        s.playOnAwake = false;
        s.spatialBlend = 0.0f;
        s.outputAudioMixerGroup = musicGroup;
    });
    auto& logic = music.Add<Sound_MainMenuMusicLogic>([&](Sound_MainMenuMusicLogic& l) {
        l._musicSettings = Find(assets, asset::MusicSettings);
        l._sceneStarter = Find(assets, asset::SceneStarter);
    });
    // Without the event asset there is nothing to listen for, so the listener is left out and the
    // rest of the music is still built.
    if (GameEvent* startMenuScene = Find(assets, asset::StartMenuScene))
        music.Add<GameEventListener>([&](GameEventListener& l) {
            l.Event = startMenuScene;
            // Bound to the component added above, so the logic has to exist before the listener.
            l.Response = {CallOn<&Sound_MainMenuMusicLogic::OnMenuSceneStart>(logic)};
        });
}

} // namespace scenes
