/*
 * Fades an ambience in when the component starts and out on request. Both directions run the same
 * coroutine under one handle, so stopping that handle first keeps two fades from writing the
 * volume in turn.
 */
#include "sound/Sound_CreditsSound.h"

#include "engine/audio/AudioSource.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "sound/SO_SceneObjectSounds.h"

#include <algorithm>

namespace Vorn::Sound {

void Sound_CreditsSound::OnCreate() {
    if (!_source) _source = Owner().Get<eng::AudioSource>();
}

void Sound_CreditsSound::OnStart() { FadeInSound(); }

float Sound_CreditsSound::AmbiParkVolume() const { return ClampedVolume(_sound ? _sound->AmbiPark.Volume : 0.0f); }

void Sound_CreditsSound::FadeInSound() {
    eng::AudioSource* source = _source.get();
    if (!_sound || !source) return;
    _sound->PlaySound(BgSounds::Park, *source);
    // Silenced after PlaySound, so that no volume left by that call is heard before the fade's
    // first step.
    source->volume = 0.0f;
    StopRoutine(_fade);
    _fade = StartRoutine(FadeSound(0.0f, AmbiParkVolume()));
}

void Sound_CreditsSound::FadeOutSound() {
    StopRoutine(_fade);
    _fade = StartRoutine(FadeSound(AmbiParkVolume(), 0.0f));
}

eng::Routine Sound_CreditsSound::FadeSound(float start, float end) {
    if (!(_fadeTime > 0.0f)) {
        // A fade of no length ends where it is going.
        if (eng::AudioSource* source = _source.get()) source->volume = ClampedVolume(end);
        co_return;
    }
    // With a 3 s fade and frames of 0.5 s, the sixth pass reaches 3.0 and a seventh reaches 3.5;
    // the min holds the ratio at 1 there.
    for (float t = 0.0f; t <= _fadeTime;) {
        t += GetWorld().GetClock().DeltaTime();
        eng::AudioSource* source = _source.get();
        if (!source) co_return;
        source->volume = ClampedVolume(start + (end - start) * std::min(t / _fadeTime, 1.0f));
        co_await eng::NextFrame();
    }
}

} // namespace Vorn::Sound
