/*
 * Plays an endless run of randomly picked chords on one source until a scene is started from the
 * menu. A timing loop asks NextList for the list, RandomClip for a clip and PlaySound to start it,
 * and PlaySound launches that chord's own fade. All the fades write the same source volume, so
 * whichever takes over must first stop the one before it. The _play flag closes the way to new
 * chords once the final fade begins.
 */
#include "sound/Sound_MainMenuMusicLogic.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioSource.h"
#include "engine/base/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "menu/SO_SceneStarter.h"
#include "sound/SO_MusicSettings.h"
#include "sound/Sound_Clip.h"

#include <algorithm>
#include <string>

namespace Vorn::Sound {
namespace {

constexpr float kChordFadeTime = 1.5f; // each chord's own fade, at its end
// NextList returns a reference, so the case without settings needs a list that outlives the call.
const std::vector<eng::AudioClip*> kNoClips;

} // namespace

void Sound_MainMenuMusicLogic::OnCreate() {
    if (!_source) _source = Owner().Get<eng::AudioSource>();
}

void Sound_MainMenuMusicLogic::OnStart() {
    if (_musicSettings) _timeBetweenChords = _musicSettings->TimeBetweenChords;
    _play = true;
    _segmentPlayer = StartRoutine(SegmentPlayer());
}

float Sound_MainMenuMusicLogic::MusicVolume() const {
    return ClampedVolume(_musicSettings ? _musicSettings->MusicVolume : 0.7f);
}

// With 2 base chords and 1 high chord the calls give base, base, high, base, base, high. On the
// fourth call both counters have passed their limits, so the run starts over; _baseSteps becomes
// 1, not 0, because the chord returned by that same call is the first of the new run.
const std::vector<eng::AudioClip*>& Sound_MainMenuMusicLogic::NextList() {
    if (!_musicSettings) return kNoClips;
    ++_baseSteps;
    if (_baseSteps < _musicSettings->NumberOfBaseChords + 1) return _musicSettings->BaseChords;
    ++_highSteps;
    if (_highSteps < _musicSettings->NumberOfHighChords + 1) return _musicSettings->HighChords;
    _baseSteps = 1;
    _highSteps = 0;
    return _musicSettings->BaseChords;
}

eng::AudioClip* Sound_MainMenuMusicLogic::RandomClip(const std::vector<eng::AudioClip*>& clips) {
    const int n = static_cast<int>(clips.size());
    if (n == 0) {
        const bool high = _musicSettings && &clips == &_musicSettings->HighChords;
        eng::Log::Error(std::string("Sound_MainMenuMusicLogic: the list ") + (high ? "HighChords" : "BaseChords") +
                        " of '" + (_musicSettings ? _musicSettings->Name() : std::string("no settings")) +
                        "' has no clips");
        return nullptr;
    }
    eng::Random& random = GetWorld().GetRandom();
    int a = random.Range(0, n);
    // A clip cannot differ from itself: the only clip of a list plays again.
    const bool canDiffer = std::any_of(clips.begin(), clips.end(), [&](eng::AudioClip* c) { return c != clips[0]; });
    // Draws again until the clip differs from the last one. Without canDiffer, a list holding one
    // clip, even several times over, would loop here for ever once that clip had played.
    while (canDiffer && _lastPlayerdClip && clips[static_cast<std::size_t>(a)] == _lastPlayerdClip)
        a = random.Range(0, n);
    return clips[static_cast<std::size_t>(a)];
}

void Sound_MainMenuMusicLogic::PlaySound(eng::AudioClip* clip) {
    if (!_play || !clip) return;
    eng::AudioSource* source = _source.get();
    if (!source) return;
    // The previous chord's fade leaves the source at or near 0, so each chord has to set the
    // volume again.
    source->volume = MusicVolume();
    _lastPlayerdClip = clip;
    source->clip = clip;
    // The last chord's fade would go on lowering the new one.
    StopRoutine(_clipFadeOut);
    _clipFadeOut = StartRoutine(ClipFadeOut());
    source->Play();
}

eng::Routine Sound_MainMenuMusicLogic::SegmentPlayer() {
    const eng::Clock& clock = GetWorld().GetClock();
    const float delay = _musicSettings ? _musicSettings->MusicStartDelay : 0.0f;
    // Timed from the start, so the chords do not drift by a frame each; an
    // interval of no length would start a chord every frame.
    double next = clock.Time() + delay;
    co_await eng::Seconds(delay);
    for (;;) {
        PlaySound(RandomClip(NextList()));
        // Deadlines add up whatever the frame timing: with no delay and 8 s between chords they
        // fall at 8, 16 and 24 s, and a wake-up at 8.02 s waits only 7.98 s.
        next += std::max(_timeBetweenChords, 0.1f);
        co_await eng::Seconds(next - clock.Time());
    }
}

eng::Routine Sound_MainMenuMusicLogic::ClipFadeOut() {
    // At the default interval of 8 s the chord holds its volume for 6.5 s and then fades for 1.5
    // s.
    co_await eng::Seconds(_timeBetweenChords - kChordFadeTime);
    const float volume = MusicVolume();
    for (float t = 0.0f; t < kChordFadeTime;) {
        t += GetWorld().GetClock().DeltaTime();
        eng::AudioSource* source = _source.get();
        if (!source) co_return;
        // The last step can overshoot: t = 1.53 gives a factor of -0.02, which ClampedVolume turns
        // into 0.
        source->volume = ClampedVolume(volume * (1.0f - t / kChordFadeTime));
        co_await eng::NextFrame();
    }
}

void Sound_MainMenuMusicLogic::OnMenuSceneStart() {
    // Cleared first, since a further PlaySound would put the volume back up and start a new chord
    // fade against the final one.
    _play = false;
    // Only the final fade drives the volume from here on.
    StopRoutine(_clipFadeOut);
    StopRoutine(_fadeOutMusic);
    _fadeOutMusic = StartRoutine(FadeOutMusic(_sceneStarter ? _sceneStarter->MenuSceneStartingTime : 3.0f));
}

eng::Routine Sound_MainMenuMusicLogic::FadeOutMusic(float time) {
    if (!(time > 0.0f)) {
        // A fade of no length ends where it is going.
        if (eng::AudioSource* source = _source.get()) source->volume = 0.0f;
        co_return;
    }
    for (float t = 0.0f; t < time;) {
        t += GetWorld().GetClock().DeltaTime();
        eng::AudioSource* source = _source.get();
        if (!source) co_return;
        // Scales the present volume, not the starting one, so the fade goes on from wherever the
        // chord was and drops faster than a straight line. With time 3 and frames of 1 s, 0.6
        // becomes 0.4, then about 0.13, then 0.
        source->volume = ClampedVolume(source->volume * (1.0f - t / time));
        co_await eng::NextFrame();
    }
}

} // namespace Vorn::Sound
