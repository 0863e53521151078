#pragma once
// A short pulse on both controllers at each completion stage, _hapticDelay
// seconds after the stage (so it lands with the stage's sound). The delay is
// read once, when the component is created. Each stage starts its own wait,
// so stages close together give separate pulses.
#include "engine/scene/Component.h"

namespace Vorn::Core {
class Core_InputGetter;
}

namespace Vorn::MeshScene {

class Mesh_StageCompletionHaptics final : public eng::Component {
public:
    eng::Ref<Vorn::Core::Core_InputGetter> _inputGetter;
    float _hapticDelay = 0.1f;

    static constexpr float kAmplitude = 0.7f;
    static constexpr float kDuration = 0.01f;

    // Response to each of the three stage events.
    void OnStageCompletionHaptics();

    void OnCreate() override { m_wait = _hapticDelay; }

private:
    eng::Routine DelayedPulse();
    float m_wait = 0.1f;
};

} // namespace Vorn::MeshScene
