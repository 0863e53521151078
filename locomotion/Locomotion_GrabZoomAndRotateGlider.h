#pragma once
// Two-hand zoom and turn: while both grips are held, the point between the
// hands stays pinned to the world. Moving the hands apart makes the player
// rig smaller (the model looks larger), bringing them together makes it
// larger; turning the line between the hands about the vertical turns the rig
// the opposite way about that point, so the world keeps its bearing to the
// hands. Only the horizontal part of the hand line turns; raising one hand
// changes only the distance.
//
// A gesture starts on the first frame with both grips held and the hands
// apart, and captures the rig's scale, position and yaw then; it ends when a
// grip is let go or CancelScale() is called. Every gesture starts from the
// rig as it is, so gestures add up without a jump. The rig scale stays within
// kMinScale..kMaxScale however the hands move (hands that meet count as
// kMinHandDistance apart) and is published in _playerScale (1 until the
// first gesture; then the last scale).
#include "blackboard/ValueVariables.h"
#include "core/SO_Input.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace Vorn::Locomotion {

class Locomotion_GrabZoomAndRotateGlider final : public eng::Component {
public:
    static constexpr float kMinScale = 0.05f;
    static constexpr float kMaxScale = 10.0f;
    // Closer than this (metres, in the rig's frame) the hands are taken to be
    // this far apart; a gesture does not start with hands closer than this.
    static constexpr float kMinHandDistance = 0.001f;

    eng::Ref<eng::GameObject> CameraRig; // position, rotation and scale driven
    eng::Ref<eng::GameObject> LeftHand;  // hand anchors, children of the rig
    eng::Ref<eng::GameObject> RightHand;
    Vorn::Core::SO_Input* _input = nullptr;
    FloatVariable* _playerScale = nullptr;

    bool _isScaling = false;
    float _startScale = 1;
    float _startDistance = 1;
    glm::vec3 _startPosition{0};
    glm::vec3 _startMidPoint{0};  // world offset from the rig origin to the midpoint
    glm::vec3 _startDirection{0}; // horizontal left-to-right hand vector, rig frame
    float _startYaw = 0;          // degrees

    // Each frame: starts, follows or ends the gesture.
    void TwoHandedScale();
    // Ends the gesture under way; the next frame with both grips starts a new one.
    void CancelScale() { _isScaling = false; }

    float GetViewerScale() const;
    void SetXrRigScale(float scale);
    // The rotation with x and z zeroed (y and w kept, not renormalised).
    static glm::quat ConstrainYawRotation(glm::quat rotation);

    void OnCreate() override;
    void OnUpdate() override { TwoHandedScale(); }
};

} // namespace Vorn::Locomotion
