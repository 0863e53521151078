#pragma once
// Turning helpers shared by the interface's placement components.
#include "engine/scene/GameObject.h"

#include <glm/gtc/quaternion.hpp>

#include <cmath>

namespace Vorn::UI {

// Turns `o` so that its forward axis is `direction`, with the world up as
// up; a direction of no length, or straight up or down, leaves it as it is.
inline void FaceAlong(eng::GameObject& o, glm::vec3 direction) {
    const float length = glm::length(direction);
    if (!(length > 1e-6f)) return;
    const glm::vec3 d = direction / length;
    if (std::abs(glm::dot(d, glm::vec3(0, 1, 0))) > 0.9999f) return;
    o.SetRotation(glm::quatLookAtLH(d, glm::vec3(0, 1, 0)));
}

// The rotation about the vertical axis only, by the yaw of `rotation`.
inline glm::quat YawOf(glm::quat rotation) {
    const glm::vec3 f = rotation * glm::vec3(0, 0, 1);
    return glm::angleAxis(std::atan2(f.x, f.z), glm::vec3(0, 1, 0));
}

} // namespace Vorn::UI
