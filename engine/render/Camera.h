#pragma once
// A camera at its object, looking along the object's forward (+Z) axis.
// The main camera is the one the player's view (and every screenshot) uses:
// the first enabled camera marked main in the loaded scenes.
#include "engine/scene/Component.h"

#include <glm/vec4.hpp>

namespace eng {

class Camera final : public Component {
public:
    float fieldOfView = 90.0f; // vertical, degrees
    float nearClip = 0.01f;
    float farClip = 200.0f;
    bool isMain = true;
    glm::vec4 clearColor{0, 0, 0, 1}; // under the sky, when there is none
};

} // namespace eng
