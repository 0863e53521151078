#include "locomotion/Locomotion_GrabZoomAndRotateGlider.h"

#include <glm/geometric.hpp>
#include <glm/gtc/quaternion.hpp>

#include <algorithm>
#include <cmath>

namespace Vorn::Locomotion {
namespace {
bool Finite(glm::vec3 v) { return std::isfinite(v.x + v.y + v.z); }

// The heading of a rotation about the vertical, degrees: where it turns +Z.
float YawDegrees(glm::quat rotation) {
    const glm::vec3 forward = rotation * glm::vec3(0, 0, 1);
    if (std::abs(forward.x) + std::abs(forward.z) < 1e-6f) return 0;
    return glm::degrees(std::atan2(forward.x, forward.z));
}

// The unsigned angle between two horizontal vectors, degrees; 0 when either
// has no length (the hands one above the other).
float AngleDegrees(glm::vec3 a, glm::vec3 b) {
    const float la = glm::length(a), lb = glm::length(b);
    if (la < 1e-6f || lb < 1e-6f) return 0;
    return glm::degrees(std::acos(std::clamp(glm::dot(a, b) / (la * lb), -1.0f, 1.0f)));
}
} // namespace

void Locomotion_GrabZoomAndRotateGlider::OnCreate() {
    if (_playerScale) _playerScale->RuntimeValue = 1;
}

float Locomotion_GrabZoomAndRotateGlider::GetViewerScale() const {
    const eng::GameObject* rig = CameraRig.get();
    return rig ? rig->LocalScale().x : 1.0f;
}

void Locomotion_GrabZoomAndRotateGlider::SetXrRigScale(float scale) {
    if (eng::GameObject* rig = CameraRig.get()) rig->SetLocalScale(glm::vec3(scale));
}

glm::quat Locomotion_GrabZoomAndRotateGlider::ConstrainYawRotation(glm::quat rotation) {
    rotation.x = 0;
    rotation.z = 0;
    return rotation;
}

void Locomotion_GrabZoomAndRotateGlider::TwoHandedScale() {
    if (!_input || !_input->HandL || !_input->HandR) {
        _isScaling = false;
        return;
    }
    eng::GameObject* rig = CameraRig.get();
    const eng::GameObject* left = LeftHand.get();
    const eng::GameObject* right = RightHand.get();
    if (!rig || !left || !right) return;

    const glm::vec3 l = rig->InverseTransformPoint(left->Position());
    const glm::vec3 r = rig->InverseTransformPoint(right->Position());
    const glm::vec3 dir = r - l;
    const glm::vec3 m = l + 0.5f * dir;
    const float dist = glm::length(dir);
    if (!Finite(dir) || !Finite(m)) return;

    if (!_isScaling) {
        // Hands that touch give no distance to zoom from: wait until they part.
        if (dist < kMinHandDistance) return;
        _startScale = GetViewerScale();
        _startDistance = dist;
        // Normalised here: a rig tilted by someone else still pins the midpoint.
        const glm::quat yawOnly = ConstrainYawRotation(rig->Rotation());
        const float length = glm::length(yawOnly);
        const glm::quat heading = length > 1e-6f ? yawOnly / length : glm::quat(1, 0, 0, 0);
        _startMidPoint = heading * m * _startScale;
        _startPosition = rig->Position();
        _startDirection = {dir.x, 0, dir.z};
        _startYaw = YawDegrees(rig->Rotation());
        _isScaling = true;
    }

    const float scale =
        std::clamp(_startScale * (_startDistance / std::max(dist, kMinHandDistance)), kMinScale, kMaxScale);

    const glm::vec3 h{dir.x, 0, dir.z};
    // The start direction turned a quarter about the downward vertical: x to z.
    const glm::vec3 p{-_startDirection.z, 0, _startDirection.x};
    const float sign = glm::dot(p, h) >= 0 ? 1.0f : -1.0f;
    const float yaw = _startYaw + sign * AngleDegrees(_startDirection, h);
    const glm::quat rotation = glm::angleAxis(glm::radians(yaw), glm::vec3(0, 1, 0));

    rig->SetPosition(_startPosition + _startMidPoint - rotation * (m * scale));
    rig->SetRotation(rotation);
    if (_playerScale) _playerScale->RuntimeValue = scale;
    SetXrRigScale(scale);
}

} // namespace Vorn::Locomotion
