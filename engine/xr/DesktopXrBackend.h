#pragma once
// An emulated headset and two controllers for playing at a desk. The
// frontend turns keys and mouse into DesktopXrControls once a frame; this
// backend moves the devices and answers the engine's queries.
//
// The model: the head walks on the floor (moves are horizontal in the
// direction it faces, plus straight up and down) and looks by yaw and pitch.
// One hand is active: it sits on the ray from the eye through the cursor,
// pointing along that ray, and gets the held buttons. How far along the ray
// it sits is found by pointing: with a pointer set (SetPointer), the hand
// goes to whatever the ray meets first, at the point the pointer names (a
// vertex's centre, say), so that what is under the cursor is what the hand
// touches at any distance; the reach becomes that distance. With nothing
// under the cursor, or no pointer, the hand stays at the last reach, so a
// drag into empty space keeps the depth of the last thing touched; the
// mouse wheel changes the reach by hand.
// The other hand stays where it was, relative to the head, with no buttons
// held, except the grip while both grips are held. The menu button is
// always the left controller's (a headset's menu button is on the left
// controller), whichever hand is active.
//
// Grips. While the active hand's grip is held, pointing pauses: the hand
// stays on the cursor ray at its reach, so moving the mouse moves the hand
// smoothly (the glide and a throw follow it) instead of jumping to whatever
// passes under the cursor. While both grips are held the two hands move as a
// pair about the point between them, starting from where they were when the
// grips were taken: `pairSpreadSteps` moves them apart (positive) or together, and
// `pairTurnDegrees` turns the line between them about the vertical; the
// cursor does not move them then. The game reads grips a frame after they
// change, so pointing resumes, and the hands leave the pair, one frame after
// the grips are let go.
//
// Velocities come from the change of pose between frames, lightly smoothed;
// a hand that jumps (back to the cursor after the pair, made active, a head
// reset) reports no velocity for the jump. Poses are in tracking space; the
// head starts at eye height over the origin, facing +Z.
//
// Advance prepares the next state; Poll (called by the engine at the start
// of a frame) publishes it, so every query in a frame sees the same values.
#include "engine/xr/XrBackend.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <glm/vec2.hpp>

namespace eng {

// Where a desk player's eyes are, metres above the tracking origin: the
// window's emulated headset and the headless pictures both start there, so
// a picture shows what a player sees.
inline constexpr float kDesktopEyeHeight = 1.6f;

struct DesktopXrControls {
    glm::vec3 move{0};                          // wished head motion: x right, y up, z forward, each -1..1
    bool sprint = false;                        // move several times faster
    glm::vec2 lookDegrees{0};                   // turn this frame: x yaw to the right, y pitch up
    std::optional<glm::vec2> cursor;            // in the view, each axis -1..1, y up; empty: its centre
    float reachSteps = 0;                       // mouse-wheel notches this frame, positive reaches further
    bool switchHand = false;                    // make the other hand active
    std::array<bool, kXrButtonCount> buttons{}; // held on the active hand
    bool bothGrips = false;                     // hold the grip of both hands
    float pairSpreadSteps = 0;                  // both grips: notches apart (+) or together (-) this frame
    float pairTurnDegrees = 0;                  // both grips: turn of the hands' line, to the right seen from above
    bool resetHead = false;                     // back to the start pose
};

// What the cursor ray meets. `anchor` is where the hand goes, in tracking
// space; `id` is the pointer's own name for the thing (never read here).
struct DesktopPointTarget {
    glm::vec3 anchor{0};
    std::uint64_t id = 0;
};
class DesktopXrBackend final : public XrBackend {
public:
    // Asked once per Advance with the ray from the eye through the cursor,
    // in tracking space (`direction` unit length). Empty when the ray meets
    // nothing the hand may touch. The frontend supplies it: it knows the scene.
    using Pointer = std::function<std::optional<DesktopPointTarget>(glm::vec3 origin, glm::vec3 direction)>;

    struct Settings {
        float eyeHeight = kDesktopEyeHeight; // metres above the tracking origin
        float moveSpeed = 1.4f;              // metres a second
        float sprintFactor = 3.0f;           // moveSpeed multiplier while sprinting
        float minReach = 0.15f;              // eye to active hand, metres
        float maxReach = 3.0f;
        float startReach = 0.6f;
        float reachStepFactor = 1.1f;  // reach multiplier per wheel notch
        float maxPitch = 85.0f;        // degrees up or down
        float pairStepFactor = 1.1f;   // hand distance multiplier per spread notch
        float minPairDistance = 0.05f; // between the hands, metres
        float maxPairDistance = 2.0f;
    };

    DesktopXrBackend();
    explicit DesktopXrBackend(const Settings& settings);

    // The view the cursor is seen through: the main camera's vertical field
    // of view (degrees) and the window's width / height.
    void SetView(float verticalFovDegrees, float aspect);
    // Moves the devices by `dt` seconds of `controls`; the engine sees the
    // result from its next Poll.
    void Advance(const DesktopXrControls& controls, float dt);

    // An empty pointer turns pointing off: the hand stays at its reach.
    void SetPointer(Pointer pointer) { m_pointer = std::move(pointer); }
    // What the last Advance found under the cursor.
    const std::optional<DesktopPointTarget>& Pointed() const { return m_pointed; }

    XrNode ActiveHand() const { return m_active; }
    float Reach() const { return m_reach; }
    // Haptic impulses received since the last call, oldest first.
    std::vector<HapticImpulse> TakeImpulses();

    void Poll(std::uint64_t frame) override;
    bool IsDeviceValid(XrNode node) const override;
    bool TryGetButton(XrNode node, XrButton button, bool& out) const override; // hands only
    bool TryGetVelocity(XrNode node, glm::vec3& out) const override;           // hands only
    bool TryGetPose(XrNode node, XrPose& out) const override;
    bool SendHapticImpulse(XrNode node, std::uint32_t channel, float amplitude, float duration) override;

private:
    struct State {
        std::array<XrPose, kXrNodeCount> poses{};
        std::array<glm::vec3, kXrNodeCount> velocities{};
        std::array<std::array<bool, kXrButtonCount>, 2> buttons{}; // left, right
    };
    void ResetHead();
    XrPose HeadPose() const;

    Settings m_settings;
    State m_next, m_current;
    float m_yaw = 0, m_pitch = 0; // degrees
    glm::vec3 m_headPosition{0};
    XrNode m_active = XrNode::RightHand;
    float m_reach;
    Pointer m_pointer;
    std::optional<DesktopPointTarget> m_pointed;
    std::array<XrPose, 2> m_handInHead{}; // left, right: pose relative to the head
    float m_tanHalfFov = 1.0f;
    float m_aspect = 16.0f / 9.0f;
    bool m_hasPrevious = false;
    bool m_gripLastFrame = false; // the active hand's grip (or both) in the last Advance
    bool m_pairLastFrame = false; // both grips in the last Advance
    bool m_pairing = false;       // the hands move as a pair
    glm::vec3 m_pairMiddle{0};    // head space
    glm::vec3 m_pairHalf{0};      // middle to the right hand, head space
    std::vector<HapticImpulse> m_impulses;
    std::uint64_t m_frame = 0;
};

} // namespace eng
