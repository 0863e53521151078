#pragma once
// Text drawn in 3D at the object, in its plane (local X right, Y up), centred
// on the object. characterSize is the height of a capital in local units.
#include "engine/scene/Component.h"

#include <glm/vec4.hpp>

#include <string>

namespace eng {

class TextMesh final : public Component {
public:
    std::string text;
    glm::vec4 color{1, 1, 1, 1};
    float characterSize = 0.1f;
};

} // namespace eng
