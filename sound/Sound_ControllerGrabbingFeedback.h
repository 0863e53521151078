#pragma once
// The sounds of holding the finished model, on this object's audio source:
// OnGrab (response to a grabber's _onGrab) plays ObjectGrab, OnLetGo
// (response to _onLetGo) plays ObjectSelection.
#include "engine/audio/AudioSource.h"
#include "engine/scene/Component.h"

namespace Vorn::Sound {

class SO_UiSounds;

class Sound_ControllerGrabbingFeedback final : public eng::Component {
public:
    SO_UiSounds* _sounds = nullptr;
    eng::Ref<eng::AudioSource> _source; // found on this object when created

    void OnGrab();
    void OnLetGo();

    void OnCreate() override;
};

} // namespace Vorn::Sound
