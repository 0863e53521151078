#pragma once
// A polyline in world space, drawn as a camera-facing strip whose width runs
// from startWidth at the first point to endWidth at the last.
#include "engine/scene/Component.h"
#include "engine/scene/Material.h"

#include <glm/vec3.hpp>
#include <glm/vec4.hpp>

#include <vector>

namespace eng {

class LineRenderer final : public Component {
public:
    std::vector<glm::vec3> positions;
    float startWidth = 0.01f;
    float endWidth = 0.01f;
    glm::vec4 color{1, 1, 1, 1};
    bool visible = true; // hidden without disabling the component

    void SetPositionCount(std::size_t n) { positions.resize(n, glm::vec3(0)); }
    void SetPosition(std::size_t i, glm::vec3 p) {
        if (i < positions.size()) positions[i] = p;
    }
};

} // namespace eng
