#pragma once
// Colours a menu model: the main colour of the material instance of the
// first mesh renderer on its object or below it. Bound in the scene.
#include "engine/scene/Component.h"

#include <glm/vec4.hpp>

namespace Vorn::Menu {

class Menu_SetMenuObjectColor final : public eng::Component {
public:
    void SetMenuObjectColor(glm::vec4 color);
};

} // namespace Vorn::Menu
