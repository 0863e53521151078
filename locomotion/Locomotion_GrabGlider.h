#pragma once
// One-hand glide: while exactly one grip is held, the player rig moves
// against that hand's velocity, so the player pulls themselves through the
// scene as if holding on to the world. The move is the hand's velocity times
// the frame time times the rig's own scale (the player's size), turned into
// the rig's axes: the same apparent speed at every zoom. With both grips held
// or none, nothing moves (both grips belong to the zoom and turn).
//
// Velocities come from the hand's XR device, in tracking space; a device that
// reports none moves nothing. Disabling the component stops the glide.
#include "core/SO_Input.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace Vorn::Locomotion {

class Locomotion_GrabGlider final : public eng::Component {
public:
    Vorn::Core::SO_Input* _input = nullptr;
    eng::XrNode _controllerL = eng::XrNode::LeftHand;
    eng::XrNode _controllerR = eng::XrNode::RightHand;
    // What moves; the component's own object when it is created.
    eng::Ref<eng::GameObject> _playerTransform;

    // Each frame: the glide of the one hand whose grip is held, if exactly one is.
    void MovePlayer();
    // Moves the rig by -velocity x frame time x rig scale, in the rig's axes.
    void MoveSingleController(eng::XrNode controller);

    void OnCreate() override;
    void OnUpdate() override { MovePlayer(); }
};

} // namespace Vorn::Locomotion
