/*
 * Plays chords at a steady interval and picks their clip lists by how much of the mesh is
 * complete. OnFaceUpdate turns the share of finished triangles into a stage from 0 to 3; the chord
 * loop reads that stage only when its next chord is due, so progress never cuts a sounding chord
 * short. Two sources let the last stage layer two clips. The fade-out clears _playMusic, lowers
 * both sources together and finally stops the loop.
 */
#include "sound/Sound_MainMusicPlayer.h"

#include "engine/audio/AudioClip.h"
#include "engine/base/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "menu/SO_SceneStarter.h"
#include "mesh_scene/SO_MeshState.h"
#include "sound/SO_UiSounds.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Vorn::Sound {
namespace {

// In the same order as the lists in GetRandomStageNumber, which indexes both with StageNumber - 1.
const char* const kListNames[] = {"StageOneClips", "StageTwoClips", "StageThreeClips"};

} // namespace

void Sound_MainMusicPlayer::OnCreate() {
    if (_sceneStarter && _sceneStarter->IsTutorial) {
        SetEnabled(false); // never starts: the removal waits for the end of the frame
        eng::Destroy(*this);
        return;
    }
    auto addSource = [this] {
        return eng::Ref<eng::AudioSource>(
            &Owner().Add<eng::AudioSource>([](eng::AudioSource& s) { s.playOnAwake = false; }));
    };
    // Sources already assigned are kept; a new one has playOnAwake turned off in its initialiser,
    // as the chord loop decides when it plays.
    if (!_sourceA) _sourceA = addSource();
    if (!_sourceB) _sourceB = addSource();
    if (_sounds) _musicWaitTime = _sounds->MainMusicChordTimeInterval;
}

void Sound_MainMusicPlayer::OnStart() {
    if (_sourceA) SetupAudioSource(*_sourceA);
    if (_sourceB) SetupAudioSource(*_sourceB);
    _completionStage = 0;
    _musicPlayerRoutine = StartRoutine(AudioPlayer());
}

void Sound_MainMusicPlayer::OnDisable() {
    StopRoutine(_musicPlayerRoutine);
    StopRoutine(_musicFadeoutRoutine);
}

// The volume is set here once and not again for each chord, so apart from this only the fade-out
// changes it.
void Sound_MainMusicPlayer::SetupAudioSource(eng::AudioSource& source) {
    source.playOnAwake = false;
    source.outputAudioMixerGroup = _mixerGroup;
    source.spatialBlend = 0.0f;
    source.volume = ClampedVolume(_sounds ? _sounds->MainMusicVolume : 1.0f);
}

void Sound_MainMusicPlayer::OnFaceUpdate() {
    // The empty check also keeps the division below from dividing by zero.
    if (!_meshState || !_meshState->Triangles || _meshState->Triangles->empty()) return;
    const float x = std::clamp(static_cast<float>(_meshState->CompleteTriangles.Count()) /
                                   static_cast<float>(_meshState->Triangles->size()),
                               0.0f, 1.0f);
    const int stage = GetStageBasedOnCurve(x);
    if (stage != _completionStage) SetCompletionState(stage);
}

// The bounds belong to the lower stage: a curve value of 0.5 gives stage 1 and anything just above
// it stage 2. At 0.25 or below, or above 1, the current stage stays, so this path never leads back
// to stage 0: from stage 2, a value of 0.3 gives 1 but 0.2 keeps 2.
int Sound_MainMusicPlayer::GetStageBasedOnCurve(float puzzleCompletionValue) const {
    const float a = _musicCurve.Evaluate(puzzleCompletionValue);
    if (a > 0.25f && a <= 0.5f) return 1;
    if (a > 0.5f && a <= 0.75f) return 2;
    if (a > 0.75f && a <= 1.0f) return 3;
    return _completionStage;
}

void Sound_MainMusicPlayer::SetCompletionState(int stage) {
    if (stage < 0 || stage > 3) {
        eng::Log::Error("You are attempting to set the music stage with an invalid number: " + std::to_string(stage) +
                        ". Make sure this number is between 0 and 3");
        stage = 0;
    }
    _completionStage = stage;
}

// StageNumber is a list number from 1 to 3, not a completion stage. The result is an index into
// that list, or -1 when the list is empty. Each list remembers its own last index, so a chord from
// another list in between does not allow a repeat; the k > 1 test keeps a single clip from being
// redrawn for ever.
int Sound_MainMusicPlayer::GetRandomStageNumber(int StageNumber) {
    std::vector<eng::AudioClip*>* lists[] = {&StageOneClips, &StageTwoClips, &StageThreeClips};
    int* last[] = {&_lastPlayedStageOne, &_lastPlayedStageTwo, &_lastPlayedStageThree};
    if (StageNumber < 1 || StageNumber > 3) return 0;
    const std::vector<eng::AudioClip*>& list = *lists[StageNumber - 1];
    int& lastPlayed = *last[StageNumber - 1];
    const int k = static_cast<int>(list.size());
    if (k == 0) {
        eng::Log::Error("Sound_MainMusicPlayer: the list " + std::string(kListNames[StageNumber - 1]) +
                        " has no clips");
        return -1;
    }
    // One clip cannot differ from the last one: it is played again.
    int a = GetWorld().GetRandom().Range(0, k);
    while (k > 1 && a == lastPlayed) a = GetWorld().GetRandom().Range(0, k);
    lastPlayed = a;
    return a;
}

void Sound_MainMusicPlayer::PlaySound(eng::AudioClip* clip, eng::AudioSource& source) {
    source.Stop();
    source.clip = clip;
    source.Play();
}

void Sound_MainMusicPlayer::PlayFrom(int list, eng::AudioSource* source) {
    if (!source) return;
    const int i = GetRandomStageNumber(list);
    // An empty list leaves the source as it is, with any earlier clip still sounding.
    if (i < 0) return;
    const std::vector<eng::AudioClip*>& clips = list == 1 ? StageOneClips : list == 2 ? StageTwoClips : StageThreeClips;
    PlaySound(clips[static_cast<std::size_t>(i)], *source);
}

// Stages 0 to 2 use one list each on source A. Stage 3 plays the first and third lists together,
// which needs source B because PlaySound stops whatever its source was playing. Source B is left
// alone at the lower stages, so its last clip rings out if the stage drops.
void Sound_MainMusicPlayer::PlayChord() {
    switch (_completionStage) {
    case 0: PlayFrom(1, _sourceA.get()); break;
    case 1: PlayFrom(2, _sourceA.get()); break;
    case 2: PlayFrom(3, _sourceA.get()); break;
    case 3:
        PlayFrom(1, _sourceA.get());
        PlayFrom(3, _sourceB.get());
        break;
    default: break;
    }
}

eng::Routine Sound_MainMusicPlayer::AudioPlayer() {
    const eng::Clock& clock = GetWorld().GetClock();
    double next = clock.Time() + _musicStartDelay;
    co_await eng::Seconds(_musicStartDelay);
    // Tested after each wait, so clearing the flag blocks the next chord while the current one
    // plays on under the fade.
    while (_playMusic) {
        PlayChord();
        // An interval of no length would start a chord every frame.
        next += std::max(_musicWaitTime, 0.1f);
        // Waits for the time left until the deadline, so a late frame shortens this wait and does
        // not push back later chords.
        co_await eng::Seconds(next - clock.Time());
    }
}

void Sound_MainMusicPlayer::FadeoutMusic() { FadeOutMusicTimed(_sounds ? _sounds->MainMusicFadeoutTime : 6.0f); }

void Sound_MainMusicPlayer::FadeOutMusicTimed(float fadeTime) {
    // Two fades at once would both write the volumes, so a new request replaces the running one.
    StopRoutine(_musicFadeoutRoutine);
    _musicFadeoutRoutine = StartRoutine(FadeOutMusic(fadeTime));
}

eng::Routine Sound_MainMusicPlayer::FadeOutMusic(float fadeTime) {
    _playMusic = false;
    const float from = ClampedVolume(_sounds ? _sounds->MainMusicVolume : 1.0f);
    auto setVolume = [this](float v) {
        for (eng::AudioSource* source : {_sourceA.get(), _sourceB.get()})
            if (source) source->volume = v;
    };
    if (!(fadeTime > 0.0f)) {
        setVolume(0.0f); // a fade of no length ends where it is going
    } else {
        for (float t = 0.0f; t <= fadeTime;) {
            t += GetWorld().GetClock().DeltaTime();
            // The square root makes the fade steep at first and gentle at the end: over 6 s, the
            // volume is already halved after 1.5 s, since the root of 0.25 is 0.5, and it reaches
            // 0 at 6 s.
            setVolume(from * (1.0f - std::sqrt(std::min(t / fadeTime, 1.0f))));
            co_await eng::NextFrame();
        }
    }
    // The chord loop may still be waiting out its interval, so it is ended here.
    StopRoutine(_musicPlayerRoutine);
}

} // namespace Vorn::Sound
