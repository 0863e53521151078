#pragma once
// The puzzle's stingers from the sound catalogue, on the audio source of this
// object: StartScene when it first becomes active, MidPointMusic at the
// half-way point and CompletionMusic at completion, both non-positional.
// A tutorial run raises no half-way event, so it hears only the other two.
#include "engine/audio/AudioSource.h"
#include "engine/scene/Component.h"

namespace Vorn::Sound {

class SO_UiSounds;

class Sound_PuzzleMusicHandler final : public eng::Component {
public:
    SO_UiSounds* _sounds = nullptr;
    eng::Ref<eng::AudioSource> _source; // found on this object when created

    void OnHalfPointCompletion(); // response to midPointCompletion
    void OnCompletePuzzle();      // response to completePuzzle

    void OnCreate() override;
    void OnStart() override;
};

} // namespace Vorn::Sound
