/*
 * Turns one frame of desk controls into poses, buttons and velocities for a head and two hands,
 * and serves them to the engine. Advance does the work in a fixed order: head, reach, active hand
 * or pair, then the finished state with its velocities. Hands are stored relative to the head, so
 * walking or looking carries them along. Advance writes m_next and Poll copies it to m_current,
 * which the TryGet queries read. Haptic impulses flow the other way, queued until TakeImpulses
 * collects them.
 */
#include "engine/xr/DesktopXrBackend.h"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace eng {
namespace {
constexpr int kLeft = 0, kRight = 1;
// Velocity smoothing time constant: mouse motion arrives in steps.
constexpr float kVelocitySmoothing = 0.04f;

int HandIndex(XrNode node) {
    if (node == XrNode::LeftHand) return kLeft;
    if (node == XrNode::RightHand) return kRight;
    return -1;
}

bool IsKnownNode(XrNode node) { return int(node) >= 0 && int(node) < kXrNodeCount; }

// Renormalizes the product so that rounding cannot leave a rotation that is not unit length.
XrPose Compose(const XrPose& parent, const XrPose& local) {
    return {parent.position + parent.rotation * local.position, glm::normalize(parent.rotation * local.rotation)};
}

XrPose RestingHand(int hand) {
    const float side = hand == kLeft ? -1.0f : 1.0f;
    return {{0.18f * side, -0.25f, 0.45f}, glm::quat(1, 0, 0, 0)};
}
} // namespace

DesktopXrBackend::DesktopXrBackend() : DesktopXrBackend(Settings{}) {}

// The resting poses must be set before Advance runs, because the idle hand is composed from them.
// Copying m_next afterwards gives queries made before the first Poll a real pose.
DesktopXrBackend::DesktopXrBackend(const Settings& settings)
    : m_settings(settings), m_reach(std::clamp(settings.startReach, settings.minReach, settings.maxReach)) {
    m_handInHead = {RestingHand(kLeft), RestingHand(kRight)};
    ResetHead();
    Advance({}, 0);
    m_current = m_next;
}

// A value out of range leaves the previous one in force. The tangent is the view's half height at
// distance 1: 90 degrees gives 1.
void DesktopXrBackend::SetView(float verticalFovDegrees, float aspect) {
    if (std::isfinite(verticalFovDegrees) && verticalFovDegrees > 1 && verticalFovDegrees < 179)
        m_tanHalfFov = std::tan(glm::radians(verticalFovDegrees) * 0.5f);
    if (std::isfinite(aspect) && aspect > 0) m_aspect = aspect;
}

void DesktopXrBackend::ResetHead() {
    m_yaw = 0;
    m_pitch = 0;
    m_headPosition = {0, m_settings.eyeHeight, 0};
}

XrPose DesktopXrBackend::HeadPose() const {
    const glm::quat yaw = glm::angleAxis(glm::radians(m_yaw), glm::vec3(0, 1, 0));
    // Positive pitch looks up: forward (+Z) turns towards +Y.
    const glm::quat pitch = glm::angleAxis(glm::radians(-m_pitch), glm::vec3(1, 0, 0));
    // Pitch applies first, about the head's own x axis, then yaw about the vertical, so the head
    // never rolls.
    return {m_headPosition, glm::normalize(yaw * pitch)};
}

void DesktopXrBackend::Advance(const DesktopXrControls& controls, float dt) {
    // The head position accumulates, so one NaN step would stay in it until a reset.
    if (!std::isfinite(dt) || dt < 0) dt = 0;
    if (controls.resetHead) ResetHead();

    if (std::isfinite(controls.lookDegrees.x) && std::isfinite(controls.lookDegrees.y)) {
        // Wrapping keeps the angle small and precise: 350 + 20 becomes 10. The sign is kept, so
        // -350 - 20 becomes -10.
        m_yaw = std::fmod(m_yaw + controls.lookDegrees.x, 360.0f);
        m_pitch = std::clamp(m_pitch + controls.lookDegrees.y, -m_settings.maxPitch, m_settings.maxPitch);
    }
    glm::vec3 move = glm::clamp(controls.move, glm::vec3(-1), glm::vec3(1));
    if (!std::isfinite(move.x + move.y + move.z)) move = glm::vec3(0);
    // Without this a diagonal such as (1, 0, 1) would move 1.41 times as fast; shorter moves keep
    // their length.
    if (glm::dot(move, move) > 1) move = glm::normalize(move);
    const float speed = m_settings.moveSpeed * (controls.sprint ? m_settings.sprintFactor : 1.0f);
    const glm::quat yaw = glm::angleAxis(glm::radians(m_yaw), glm::vec3(0, 1, 0));
    m_headPosition += (yaw * glm::vec3(move.x, 0, move.z) + glm::vec3(0, move.y, 0)) * speed * dt;

    // Steps multiply: with the defaults, two notches take 0.6 to 0.726. A reach that pointing left
    // beyond maxReach is pulled back here.
    if (std::isfinite(controls.reachSteps) && controls.reachSteps != 0)
        m_reach = std::clamp(m_reach * std::pow(m_settings.reachStepFactor, controls.reachSteps), m_settings.minReach,
                             m_settings.maxReach);
    std::array<bool, kXrNodeCount> jumped{};
    if (controls.switchHand) {
        m_active = m_active == XrNode::RightHand ? XrNode::LeftHand : XrNode::RightHand;
        jumped[int(m_active)] = true;
    }
    if (controls.resetHead) jumped.fill(true);

    // Grips are read by the game a frame late: what they hold must not move
    // away in the frame they are let go.
    const bool gripNow = controls.buttons[int(XrButton::Grip)] || controls.bothGrips;
    // Both flags must be read before they are overwritten below. They stretch a release by one
    // Advance; since bothGrips also sets gripNow, a pair always counts as a held grip and the
    // pointer is not asked.
    const bool gripHeld = gripNow || m_gripLastFrame;
    const bool pair = controls.bothGrips || m_pairLastFrame;
    m_gripLastFrame = gripNow;
    m_pairLastFrame = controls.bothGrips;

    // The active hand on the ray through the cursor.
    glm::vec2 cursor = controls.cursor.value_or(glm::vec2(0));
    if (!std::isfinite(cursor.x) || !std::isfinite(cursor.y)) cursor = glm::vec2(0);
    cursor = glm::clamp(cursor, glm::vec2(-1), glm::vec2(1));
    const glm::vec3 ray = glm::normalize(glm::vec3(cursor.x * m_tanHalfFov * m_aspect, cursor.y * m_tanHalfFov, 1.0f));
    const int active = HandIndex(m_active);
    const XrPose head = HeadPose();
    glm::vec3 handInHead = ray * m_reach;
    m_pointed.reset();
    if (m_pointer && !gripHeld) m_pointed = m_pointer(head.position, head.rotation * ray);
    if (m_pointed) {
        // The anchor comes in tracking space but hands are kept in head space. It may lie off the
        // ray; the hand then sits on the anchor while still facing along the ray.
        const glm::vec3 anchor = glm::inverse(head.rotation) * (m_pointed->anchor - head.position);
        const float distance = glm::length(anchor);
        if (std::isfinite(distance) && distance > 0) {
            handInHead = anchor;
            // Beyond the wheel's limits too: what is pointed at is touched.
            m_reach = distance;
        } else {
            m_pointed.reset();
        }
    }

    if (pair) {
        if (!m_pairing) {
            m_pairing = true;
            m_pairMiddle = 0.5f * (m_handInHead[kLeft].position + m_handInHead[kRight].position);
            m_pairHalf = 0.5f * (m_handInHead[kRight].position - m_handInHead[kLeft].position);
            // Hands that nearly coincide give no usable direction to spread along, and the scaling
            // below divides by this length. With the defaults, hands 0.03 apart are set 0.05 apart
            // along the head's x axis.
            if (glm::length(m_pairHalf) < 0.5f * m_settings.minPairDistance)
                m_pairHalf = glm::vec3(0.5f * m_settings.minPairDistance, 0, 0);
        }
        // About the vertical of tracking space, seen from the head.
        const glm::vec3 up = glm::inverse(head.rotation) * glm::vec3(0, 1, 0);
        if (std::isfinite(controls.pairTurnDegrees))
            m_pairHalf = glm::angleAxis(glm::radians(controls.pairTurnDegrees), up) * m_pairHalf;
        if (std::isfinite(controls.pairSpreadSteps) && controls.pairSpreadSteps != 0) {
            const float half = glm::length(m_pairHalf);
            // Works on the full distance, twice the half: 0.36 apart with one notch at 1.1 gives
            // 0.396, and the half vector is scaled by 1.1.
            const float wanted = std::clamp(2 * half * std::pow(m_settings.pairStepFactor, controls.pairSpreadSteps),
                                            m_settings.minPairDistance, m_settings.maxPairDistance);
            m_pairHalf *= 0.5f * wanted / half;
        }
        // Only positions change, so each hand keeps the rotation it had when the pair began.
        m_handInHead[kLeft].position = m_pairMiddle - m_pairHalf;
        m_handInHead[kRight].position = m_pairMiddle + m_pairHalf;
    } else {
        // Only the active hand returns to the ray; the other stays where the pair left it.
        if (m_pairing) jumped[int(m_active)] = true;
        m_pairing = false;
        m_handInHead[active] = {handInHead, glm::quatLookAtLH(ray, glm::vec3(0, 1, 0))};
    }

    State next;
    next.poses[int(XrNode::Head)] = head;
    next.poses[int(XrNode::LeftHand)] = Compose(head, m_handInHead[kLeft]);
    next.poses[int(XrNode::RightHand)] = Compose(head, m_handInHead[kRight]);
    next.buttons[active] = controls.buttons;
    // The menu button is the left controller's, whichever hand is active.
    next.buttons[active][int(XrButton::Menu)] = false;
    // Must follow the clearing above: when the left hand is active, the reverse order would erase
    // the button.
    next.buttons[kLeft][int(XrButton::Menu)] = controls.buttons[int(XrButton::Menu)];
    if (controls.bothGrips) {
        next.buttons[kLeft][int(XrButton::Grip)] = true;
        next.buttons[kRight][int(XrButton::Grip)] = true;
    }
    // Scales smoothing with the time step: 0.04 s takes about 63% of the new velocity, and a zero
    // step keeps the old one.
    const float blend = dt > 0 ? 1.0f - std::exp(-dt / kVelocitySmoothing) : 0.0f;
    for (int n = 0; n < kXrNodeCount; ++n) {
        if (jumped[n]) {
            next.velocities[n] = glm::vec3(0);
            continue;
        }
        // m_next still holds the previous Advance's state here, so it may be replaced only after
        // this loop.
        const glm::vec3 raw =
            m_hasPrevious && dt > 0 ? (next.poses[n].position - m_next.poses[n].position) / dt : glm::vec3(0);
        next.velocities[n] = glm::mix(m_next.velocities[n], raw, blend);
    }
    m_hasPrevious = true;
    m_next = next;
}

std::vector<HapticImpulse> DesktopXrBackend::TakeImpulses() {
    std::vector<HapticImpulse> out;
    out.swap(m_impulses);
    return out;
}

void DesktopXrBackend::Poll(std::uint64_t frame) {
    m_frame = frame;
    m_current = m_next;
}

bool DesktopXrBackend::IsDeviceValid(XrNode node) const { return IsKnownNode(node); }

bool DesktopXrBackend::TryGetButton(XrNode node, XrButton button, bool& out) const {
    const int hand = HandIndex(node);
    if (hand < 0 || int(button) < 0 || int(button) >= kXrButtonCount) return false;
    out = m_current.buttons[hand][int(button)];
    return true;
}

// The head is refused although its velocity is computed; on false, `out` is left untouched.
bool DesktopXrBackend::TryGetVelocity(XrNode node, glm::vec3& out) const {
    if (HandIndex(node) < 0) return false;
    out = m_current.velocities[int(node)];
    return true;
}

bool DesktopXrBackend::TryGetPose(XrNode node, XrPose& out) const {
    if (!IsKnownNode(node)) return false;
    out = m_current.poses[int(node)];
    return true;
}

bool DesktopXrBackend::SendHapticImpulse(XrNode node, std::uint32_t channel, float amplitude, float duration) {
    if (HandIndex(node) < 0) return false;
    // Stamped with the frame number of the latest Poll.
    m_impulses.push_back({node, channel, amplitude, duration, m_frame});
    // A frontend that never collects them must not grow without bound.
    if (m_impulses.size() > 256) m_impulses.erase(m_impulses.begin(), m_impulses.begin() + 128);
    return true;
}

} // namespace eng
