/*
 * Answers XR queries from an in-memory table with one Device record per node. Setters write
 * straight into that table, so a query sees a new value at once; Poll only stores the frame number
 * that is later stamped on haptic impulses. Setters reach a record through Find, which accepts an
 * absent device, while queries and haptics go through FindPresent, which does not. Feature flags
 * are tested in the query itself, after presence.
 */
#include "engine/xr/ScriptedXrBackend.h"

#include "engine/base/Log.h"

namespace eng {

namespace {
// Range check that guards the array access in both Find overloads: Head is 2 and passes, while a
// value cast from 3 or -1 is logged and gives -1.
int NodeIndex(XrNode node) {
    const int index = static_cast<int>(node);
    if (index >= 0 && index < kXrNodeCount) return index;
    Log::Error("ScriptedXrBackend: unknown XrNode");
    return -1;
}

bool IsValidButton(XrButton button) {
    const int index = static_cast<int>(button);
    if (index >= 0 && index < kXrButtonCount) return true;
    Log::Error("ScriptedXrBackend: unknown XrButton");
    return false;
}
} // namespace

// The head needs no step here: a Device starts present with every feature off, which leaves it a
// pose only.
ScriptedXrBackend::ScriptedXrBackend() {
    for (XrNode hand : {XrNode::LeftHand, XrNode::RightHand}) {
        Device& device = m_devices[static_cast<int>(hand)];
        device.buttonSupported.fill(true);
        device.velocitySupported = true;
        device.hapticsSupported = true;
    }
}

ScriptedXrBackend::Device* ScriptedXrBackend::Find(XrNode node) {
    const int index = NodeIndex(node);
    return index < 0 ? nullptr : &m_devices[index];
}

const ScriptedXrBackend::Device* ScriptedXrBackend::Find(XrNode node) const {
    const int index = NodeIndex(node);
    return index < 0 ? nullptr : &m_devices[index];
}

const ScriptedXrBackend::Device* ScriptedXrBackend::FindPresent(XrNode node) const {
    const Device* device = Find(node);
    return device && device->present ? device : nullptr;
}

bool ScriptedXrBackend::IsDeviceValid(XrNode node) const { return FindPresent(node) != nullptr; }

bool ScriptedXrBackend::TryGetButton(XrNode node, XrButton button, bool& out) const {
    const Device* device = FindPresent(node);
    // Presence is tested first, so an unknown button on an absent device returns false without an
    // error in the log.
    if (!device || !IsValidButton(button)) return false;
    const int index = static_cast<int>(button);
    if (!device->buttonSupported[index]) return false;
    out = device->buttons[index];
    return true;
}

bool ScriptedXrBackend::TryGetVelocity(XrNode node, glm::vec3& out) const {
    const Device* device = FindPresent(node);
    if (!device || !device->velocitySupported) return false;
    out = device->velocity;
    return true;
}

bool ScriptedXrBackend::TryGetPose(XrNode node, XrPose& out) const {
    const Device* device = FindPresent(node);
    if (!device) return false;
    out = device->pose;
    return true;
}

bool ScriptedXrBackend::SendHapticImpulse(XrNode node, std::uint32_t channel, float amplitude, float duration) {
    const Device* device = FindPresent(node);
    if (!device || !device->hapticsSupported) return false;
    // m_frame comes from the last Poll; before the first one it is 0.
    m_impulses.push_back({node, channel, amplitude, duration, m_frame});
    return true;
}

void ScriptedXrBackend::SetDevicePresent(XrNode node, bool present) {
    if (Device* device = Find(node)) device->present = present;
}

void ScriptedXrBackend::SetButtonSupported(XrNode node, XrButton button, bool supported) {
    Device* device = Find(node);
    if (device && IsValidButton(button)) device->buttonSupported[static_cast<int>(button)] = supported;
}

void ScriptedXrBackend::SetVelocitySupported(XrNode node, bool supported) {
    if (Device* device = Find(node)) device->velocitySupported = supported;
}

void ScriptedXrBackend::SetHapticsSupported(XrNode node, bool supported) {
    if (Device* device = Find(node)) device->hapticsSupported = supported;
}

void ScriptedXrBackend::SetButton(XrNode node, XrButton button, bool held) {
    Device* device = Find(node);
    // Stores the state even while the button is unsupported; only TryGetButton looks at
    // buttonSupported.
    if (device && IsValidButton(button)) device->buttons[static_cast<int>(button)] = held;
}

void ScriptedXrBackend::SetVelocity(XrNode node, glm::vec3 velocity) {
    if (Device* device = Find(node)) device->velocity = velocity;
}

void ScriptedXrBackend::SetPose(XrNode node, XrPose pose) {
    if (Device* device = Find(node)) device->pose = pose;
}

} // namespace eng
