#pragma once
// The tumbler of a menu object: when it starts it draws an axis (a, b, 0)
// with a and b uniform in [0, 1], normalised; each frame it turns its object
// about its own axes by the Euler angles axis x (_rotationSpeed x frame time),
// in degrees. Both draws 0 (an axis of no length) tumbles about local X.
#include "engine/scene/Component.h"

#include <glm/vec3.hpp>

namespace Vorn::Menu {

class Menu_LockedObjectRandomRotation final : public eng::Component {
public:
    float _rotationSpeed = 0.8f;
    glm::vec3 _randomRotationAxis{1, 0, 0};

    void OnStart() override;
    void OnUpdate() override;
};

} // namespace Vorn::Menu
