#pragma once
// Reads both controllers into the shared SO_Input once per frame, after every
// regular update (components reading the flags in their own update see the
// previous frame's values), and sends haptic pulses.
//
// A device that is absent or lacks a feature leaves that flag as it was. While
// InputEnabled is false nothing is read and the flags keep their last values.
#include "core/SO_Input.h"
#include "engine/scene/Component.h"

namespace Vorn::Core {

class Core_InputGetter final : public eng::Component {
public:
    SO_Input* _input = nullptr;
    eng::XrNode _handL = eng::XrNode::LeftHand;
    eng::XrNode _handR = eng::XrNode::RightHand;

    void OnStart() override;
    void OnLateUpdate() override;

    // Length of the device's velocity, in metres per second; 0 when unknown.
    float GetVelocity(eng::XrNode node) const;
    void HapticClick(eng::XrNode node, unsigned channel, float amplitude, float duration);
    // Channel 0 to the left device, then to the right device.
    void HapticClick(float amplitude, float duration);
    // 0.9 for 0.01 s, a 0.1 s pause, then 1.0 for 0.01 s.
    void HapticWarning(eng::XrNode node);

    // The world's input getter, looked up the first time and kept in
    // `cached` (looked up again once it is gone); null when there is none.
    static Core_InputGetter* Find(eng::Ref<Core_InputGetter>& cached, eng::World& world);

private:
    eng::Routine WarningPattern(eng::XrNode node);
};

} // namespace Vorn::Core
