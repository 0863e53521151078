#pragma once
// The sound and haptic companion of a paging arrow: ObjectSelection and a 0.6 click for 0.005 s
// when pointed at, MenuSelection and a 0.8 click for 0.01 s when pressed.
// Pulses go to channel 0 of the hand that acted.
#include "engine/scene/Component.h"
#include "engine/xr/XrBackend.h"

namespace eng {
class AudioSource;
}
namespace Vorn::Core {
class Core_InputGetter;
}

namespace Vorn::Sound {

class SO_UiSounds;

class Sound_ArrowsSoundAndHaptics final : public eng::Component {
public:
    SO_UiSounds* _sounds = nullptr;
    eng::Ref<Vorn::Core::Core_InputGetter> _inputGetter;
    eng::Ref<eng::AudioSource> _source;

    void Select(eng::XrNode node);
    void Interact(eng::XrNode node);

    void OnCreate() override;
};

} // namespace Vorn::Sound
