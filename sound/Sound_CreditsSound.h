#pragma once
// The ambient sound of the credits: when started, the Park ambience of
// _sound on _source (its clip, spatial blend and looping as the ambient
// catalogue sets them), faded in from silence to the volume configured for
// AmbiPark over _fadeTime seconds; FadeOutSound fades it from that volume to
// silence (bound in the credits scene). The Park clip at the AmbiPark volume
// is how the credits are meant to sound.
//
// A fade sets the volume each frame to start + (end - start) x min(t /
// _fadeTime, 1) and ends on the first frame after t passes _fadeTime, at its
// end volume; a _fadeTime of 0 or less sets the end volume at once. A new
// fade stops the one running. Volumes stay within 0 to 1.
//
// _source is the audio source of this object, taken when created.
#include "engine/scene/Component.h"

namespace eng {
class AudioSource;
}

namespace Vorn::Sound {

class SO_SceneObjectSounds;

class Sound_CreditsSound final : public eng::Component {
public:
    SO_SceneObjectSounds* _sound = nullptr;
    float _fadeTime = 3.0f; // seconds
    eng::Ref<eng::AudioSource> _source;

    void FadeInSound();
    void FadeOutSound();

    void OnCreate() override;
    void OnStart() override;

private:
    eng::Routine FadeSound(float start, float end);
    float AmbiParkVolume() const;

    eng::RoutineHandle _fade;
};

} // namespace Vorn::Sound
