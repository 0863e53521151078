#pragma once
// The menu's generative music: single chord clips on one source, a run of
// NumberOfBaseChords base chords then NumberOfHighChords high chords, over and
// over, one every TimeBetweenChords seconds after MusicStartDelay of silence.
//
// Each chord starts at MusicVolume (clamped to 0 to 1) and fades to 0 over
// its last 1.5 s, so it is silent when the next begins; a new chord stops the
// fade of the one before. A chord never follows the same clip, across the
// change of list too; a list of one clip plays that clip again, and an empty
// list plays nothing and says so in the log.
//
// OnMenuSceneStart (response to startMenuScene, when the player starts a
// scene from the menu): no further chord starts, the current chord's own fade
// stops, and the source falls to 0 over the scene starter's
// MenuSceneStartingTime, each frame by the share of the fade left
// (v x (1 - T / time)); a fade of no length silences it at once. The chord
// loop keeps counting; it only stops playing.
//
// _source is the audio source of this object, taken when created. Starting
// the component starts the loop; the routines end with the menu scene.
#include "engine/scene/Component.h"

#include <cstdint>
#include <vector>

namespace eng {
class AudioClip;
class AudioSource;
} // namespace eng
namespace Vorn::Menu {
class SO_SceneStarter;
}

namespace Vorn::Sound {

class SO_MusicSettings;

class Sound_MainMenuMusicLogic final : public eng::Component {
public:
    SO_MusicSettings* _musicSettings = nullptr;
    Vorn::Menu::SO_SceneStarter* _sceneStarter = nullptr; // MenuSceneStartingTime: the final fade
    eng::Ref<eng::AudioSource> _source;                   // of this object, taken when created
    eng::AudioClip* _lastPlayerdClip = nullptr;
    float _timeBetweenChords = 8.0f; // TimeBetweenChords, taken when started
    int _baseSteps = 0;
    int _highSteps = 0;
    bool _play = true;

    void OnMenuSceneStart();
    // A clip of `clips` other than the last one played; the only clip of a
    // list of one; null, with an error, for an empty list.
    eng::AudioClip* RandomClip(const std::vector<eng::AudioClip*>& clips);
    // Plays `clip` from the start at MusicVolume while _play is set; a null clip plays nothing.
    void PlaySound(eng::AudioClip* clip);
    // Moves the run on by one chord and gives the list that chord comes from.
    const std::vector<eng::AudioClip*>& NextList();

    void OnCreate() override;
    void OnStart() override;

private:
    eng::Routine SegmentPlayer();
    eng::Routine ClipFadeOut();
    eng::Routine FadeOutMusic(float time);
    float MusicVolume() const;

    eng::RoutineHandle _segmentPlayer;
    eng::RoutineHandle _clipFadeOut;
    eng::RoutineHandle _fadeOutMusic;
};

} // namespace Vorn::Sound
