#pragma once
// A controller's own sounds: the warning of a refused action and the touch
// of a vertex, on the audio source of the controller's object.
#include "engine/scene/Component.h"

namespace eng {
class AudioSource;
}

namespace Vorn::Sound {

class SO_UiSounds;

class Sound_PlayControllerSounds final : public eng::Component {
public:
    SO_UiSounds* _sounds = nullptr;
    eng::Ref<eng::AudioSource> _source;

    void PlayWarningSound();                   // at a random pitch from 0.2 to 1.5
    void PlayTouchVertexSound(float velocity); // louder the faster the hand moves
    void PlayCreatingLine();

    void OnCreate() override;
};

} // namespace Vorn::Sound
