#pragma once
// The puzzle's chord music: every MainMusicChordTimeInterval seconds a chord
// clip picked at random from the current stage's list, the stage rising as
// the model nears completion, so the music grows fuller as the player gets on.
//
// Two non-positional sources are added to this object when it is created,
// both routed to _mixerGroup at MainMusicVolume. When it first becomes
// active, the stage is 0 and the chord loop starts: the first chord comes
// _musicStartDelay seconds later, then one every MainMusicChordTimeInterval
// (timed from the start, so the chords do not drift by a frame each):
//   stage 0: StageOneClips on source A;   stage 1: StageTwoClips on A;
//   stage 2: StageThreeClips on A;        stage 3: StageOneClips on A and,
//   at the same moment, StageThreeClips on B (they are written to sound together).
// A chord cuts the one still sounding on its source.
//
// OnFaceUpdate (response to updateFace): the completed fraction of the
// model through _musicCurve gives the stage: 1 above 0.25, 2 above 0.5, 3
// above 0.75 (up to 1); 0.25 or less, or above 1, keeps the stage. A new
// stage is heard from the next chord.
//
// Chords never repeat their predecessor from the same list, and the first of
// a list is never its first clip. A list of one clip plays that clip; an
// empty list plays nothing, with an error naming it.
//
// FadeoutMusic / FadeOutMusicTimed(t): no chord starts any more, and both
// sources fall to 0 over the fade, fast at first (by the square root of the
// elapsed share), then the chord loop stops. A fade of 0 s or less silences
// them at once.
//
// A tutorial run has no chord music: the player removes itself when created.
// Disabling it stops both routines.
#include "engine/anim/AnimationCurve.h"
#include "engine/audio/AudioSource.h"
#include "engine/scene/Component.h"

#include <cstdint>
#include <vector>

namespace eng {
class AudioClip;
class AudioMixerGroup;
} // namespace eng
namespace Vorn::Menu {
class SO_SceneStarter;
}
namespace Vorn::MeshScene {
class SO_MeshState;
}

namespace Vorn::Sound {

class SO_UiSounds;

class Sound_MainMusicPlayer final : public eng::Component {
public:
    std::int32_t _completionStage = 0;                    // 0 to 3
    SO_UiSounds* _sounds = nullptr;                       // the MainMusic settings
    Vorn::Menu::SO_SceneStarter* _sceneStarter = nullptr; // IsTutorial
    eng::AudioMixerGroup* _mixerGroup = nullptr;
    float _musicStartDelay = 4.0f; // seconds before the first chord
    eng::AnimationCurve _musicCurve = eng::AnimationCurve::Linear(0, 0, 1, 1);
    Vorn::MeshScene::SO_MeshState* _meshState = nullptr;
    std::vector<eng::AudioClip*> StageOneClips;
    std::vector<eng::AudioClip*> StageTwoClips;
    std::vector<eng::AudioClip*> StageThreeClips;
    eng::Ref<eng::AudioSource> _sourceA;
    eng::Ref<eng::AudioSource> _sourceB;
    bool _playMusic = true;
    int _lastPlayedStageOne = 0;
    int _lastPlayedStageTwo = 0;
    int _lastPlayedStageThree = 0;
    float _musicWaitTime = 10.0f; // MainMusicChordTimeInterval, taken when created

    void OnFaceUpdate();
    int GetStageBasedOnCurve(float puzzleCompletionValue) const;
    // A stage outside 0 to 3 logs an error and sets 0.
    void SetCompletionState(int stage);
    // A fresh index into list 1, 2 or 3; 0 for any other number; -1 (with an
    // error) for an empty list.
    int GetRandomStageNumber(int StageNumber);
    void SetupAudioSource(eng::AudioSource& source);
    void PlaySound(eng::AudioClip* clip, eng::AudioSource& source);
    void FadeoutMusic();
    void FadeOutMusicTimed(float fadeTime);

    void OnCreate() override;
    void OnStart() override;
    void OnDisable() override;

private:
    eng::Routine AudioPlayer();
    eng::Routine FadeOutMusic(float fadeTime);
    void PlayChord();
    void PlayFrom(int list, eng::AudioSource* source);

    eng::RoutineHandle _musicPlayerRoutine;
    eng::RoutineHandle _musicFadeoutRoutine;
};

} // namespace Vorn::Sound
