#pragma once
// Makes an object follow a tracked device: its local position and rotation
// become the device's pose in tracking space, so the object's parent plays
// the part of the tracking origin (the player rig). Put the main Camera on an
// object driven by XrNode::Head and the view follows the headset.
//
// The pose is applied when the component is enabled and in every OnUpdate,
// from the values XrInput polled at the start of the frame. Other OnUpdate
// hooks of the same frame may run before it and see the previous frame's
// pose; late updates, routines, tweens and the renderer see this frame's.
// While the device reports no pose the object keeps its last one.
#include "engine/scene/Component.h"
#include "engine/xr/XrBackend.h"

namespace eng {

class TrackedPoseDriver final : public Component {
public:
    TrackedPoseDriver() = default;
    explicit TrackedPoseDriver(XrNode node) : node(node) {}

    XrNode node = XrNode::Head;
    bool trackPosition = true;
    bool trackRotation = true;

    // Reads the device's pose and applies it now. False when there was none.
    bool ApplyPose();

    void OnEnable() override { ApplyPose(); }
    void OnUpdate() override { ApplyPose(); }
};

} // namespace eng
