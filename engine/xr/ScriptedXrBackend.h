#pragma once
// A backend whose devices are whatever the test or scripted player sets.
// By default both hands are present with every button, velocity and haptics;
// the head is present with a pose only. Any device can be removed, and any
// single feature of a device switched off; values set on a missing device or
// feature are kept and reported again once it is back.
#include "engine/xr/XrBackend.h"

#include <array>
#include <vector>

namespace eng {

class ScriptedXrBackend final : public XrBackend {
public:
    ScriptedXrBackend();

    void Poll(std::uint64_t frame) override { m_frame = frame; }

    bool IsDeviceValid(XrNode node) const override;
    bool TryGetButton(XrNode node, XrButton button, bool& out) const override;
    bool TryGetVelocity(XrNode node, glm::vec3& out) const override;
    bool TryGetPose(XrNode node, XrPose& out) const override;
    // Records the impulse when the device is present with haptics.
    bool SendHapticImpulse(XrNode node, std::uint32_t channel, float amplitude, float duration) override;

    void SetDevicePresent(XrNode node, bool present);
    void SetButtonSupported(XrNode node, XrButton button, bool supported);
    void SetVelocitySupported(XrNode node, bool supported);
    void SetHapticsSupported(XrNode node, bool supported);

    void SetButton(XrNode node, XrButton button, bool held);
    void SetVelocity(XrNode node, glm::vec3 velocity);
    void SetPose(XrNode node, XrPose pose);

    // Every impulse accepted since construction or the last ClearImpulses,
    // oldest first.
    const std::vector<HapticImpulse>& Impulses() const { return m_impulses; }
    void ClearImpulses() { m_impulses.clear(); }

private:
    struct Device {
        bool present = true;
        std::array<bool, kXrButtonCount> buttonSupported{};
        std::array<bool, kXrButtonCount> buttons{};
        bool velocitySupported = false;
        bool hapticsSupported = false;
        glm::vec3 velocity{0.0f};
        XrPose pose;
    };

    // Null, with a logged error, for a value outside XrNode / XrButton.
    Device* Find(XrNode node);
    const Device* Find(XrNode node) const;
    const Device* FindPresent(XrNode node) const;

    std::array<Device, kXrNodeCount> m_devices;
    std::vector<HapticImpulse> m_impulses;
    std::uint64_t m_frame = 0;
};

} // namespace eng
