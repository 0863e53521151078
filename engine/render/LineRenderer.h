#pragma once
// A polyline of N points, drawn as a camera-facing strip whose width runs
// from startWidth at the first point to endWidth at the last (world units).
// The points are in world space, or with useWorldSpace false in the object's
// local space: they then move, turn and scale with the object every frame
// (a pointer ray from a hand), at no cost to the object.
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
    bool visible = true;       // hidden without disabling the component
    bool useWorldSpace = true; // false: `positions` are in the object's local space

    void SetPositionCount(std::size_t n) { positions.resize(n, glm::vec3(0)); }
    void SetPosition(std::size_t i, glm::vec3 p) {
        if (i < positions.size()) positions[i] = p;
    }
    // Point i where it is drawn: through the object's transform when the
    // points are local. Out of range: the origin.
    glm::vec3 WorldPosition(std::size_t i) const;
};

} // namespace eng
