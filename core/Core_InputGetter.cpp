/*
 * Copies the buttons of two devices into one shared asset late in the frame and sends haptic
 * pulses on request. OnStart turns the copying on through a flag in the asset itself, so any
 * holder of the asset can pause it. Both the two-handed click and the timed pattern go through the
 * four-argument HapticClick.
 */
#include "core/Core_InputGetter.h"

#include "engine/scene/World.h"
#include "engine/xr/XrInput.h"

#include <glm/geometric.hpp>

namespace Vorn::Core {

Core_InputGetter* Core_InputGetter::Find(eng::Ref<Core_InputGetter>& cached, eng::World& world) {
    // While the world has no such component the reference stays empty, so each call searches
    // again.
    if (!cached) cached = world.FindObjectOfType<Core_InputGetter>();
    return cached.get();
}

void Core_InputGetter::OnStart() {
    if (_input) _input->InputEnabled = true;
}

void Core_InputGetter::OnLateUpdate() {
    if (!_input || !_input->InputEnabled) return;
    const eng::XrInput& xr = GetWorld().Input();
    xr.TryGetButton(_handL, eng::XrButton::Trigger, _input->TriggerL);
    xr.TryGetButton(_handR, eng::XrButton::Trigger, _input->TriggerR);
    xr.TryGetButton(_handL, eng::XrButton::Grip, _input->HandL);
    xr.TryGetButton(_handR, eng::XrButton::Grip, _input->HandR);
    xr.TryGetButton(_handL, eng::XrButton::Primary, _input->PrimaryL);
    xr.TryGetButton(_handR, eng::XrButton::Primary, _input->PrimaryR);
    xr.TryGetButton(_handL, eng::XrButton::Secondary, _input->SecondaryL);
    xr.TryGetButton(_handR, eng::XrButton::Secondary, _input->SecondaryR);
    xr.TryGetButton(_handL, eng::XrButton::Menu, _input->MenuButton);
}

float Core_InputGetter::GetVelocity(eng::XrNode node) const {
    // The result of TryGetVelocity is ignored, so this zero is what gives an unknown device speed
    // 0. A velocity of (3, 0, 4) gives 5.
    glm::vec3 velocity(0);
    GetWorld().Input().TryGetVelocity(node, velocity);
    return glm::length(velocity);
}

void Core_InputGetter::HapticClick(eng::XrNode node, unsigned channel, float amplitude, float duration) {
    GetWorld().Input().SendHapticImpulse(node, channel, amplitude, duration);
}

void Core_InputGetter::HapticClick(float amplitude, float duration) {
    HapticClick(eng::XrNode::LeftHand, 0, amplitude, duration);
    HapticClick(eng::XrNode::RightHand, 0, amplitude, duration);
}

// Returns without waiting for the second pulse, which the routine sends later.
void Core_InputGetter::HapticWarning(eng::XrNode node) { StartRoutine(WarningPattern(node)); }

eng::Routine Core_InputGetter::WarningPattern(eng::XrNode node) {
    HapticClick(node, 0, 0.9f, 0.01f);
    co_await eng::Seconds(0.1);
    HapticClick(node, 0, 1.0f, 0.01f);
}

} // namespace Vorn::Core
