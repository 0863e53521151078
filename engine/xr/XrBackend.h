#pragma once
// The seam between the engine's XR input and whatever supplies it: a scripted
// backend in tests, a desktop emulation, or a headset runtime. Everything here
// is in tracking space (metres, the runtime's floor-level origin).
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <cstdint>

namespace eng {

// The tracked devices the game can ask about. The head is a valid node to
// ask for, but controllers are the only nodes with buttons, velocity or haptics
// on every backend the game targets.
enum class XrNode { LeftHand, RightHand, Head };
inline constexpr int kXrNodeCount = 3;

enum class XrButton { Trigger, Grip, Primary, Secondary, Menu };
inline constexpr int kXrButtonCount = 5;

struct XrPose {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f}; // w, x, y, z: identity
};

// One haptic request as a backend received it. `frame` is the frame number
// passed to the backend's last Poll before the request.
struct HapticImpulse {
    XrNode node;
    std::uint32_t channel;
    float amplitude;
    float duration; // seconds
    std::uint64_t frame;
};

// Implemented by each backend. Queries are const and answer from the state
// captured by the last Poll, so every reader in a frame sees the same values.
// Every Try* returns false and leaves `out` unchanged when the device is
// absent or does not offer that feature; callers keep their own fallback.
class XrBackend {
public:
    virtual ~XrBackend() = default;

    // Called by the engine once per frame, before any update runs.
    virtual void Poll(std::uint64_t frame) { (void)frame; }

    virtual bool IsDeviceValid(XrNode node) const = 0;
    // `out` is true while the button is held.
    virtual bool TryGetButton(XrNode node, XrButton button, bool& out) const = 0;
    // Linear velocity in metres per second.
    virtual bool TryGetVelocity(XrNode node, glm::vec3& out) const = 0;
    virtual bool TryGetPose(XrNode node, XrPose& out) const = 0;
    // Amplitude in [0, 1], duration in seconds (XrInput clamps both before
    // they get here). Returns false when the device cannot play haptics.
    virtual bool SendHapticImpulse(XrNode node, std::uint32_t channel, float amplitude, float duration) = 0;
};

} // namespace eng
