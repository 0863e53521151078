/*
 * Resolves a line point to world space, applying the owner's transform only when points are local.
 */
#include "engine/render/LineRenderer.h"

#include "engine/scene/GameObject.h"

namespace eng {

glm::vec3 LineRenderer::WorldPosition(std::size_t i) const {
    if (i >= positions.size()) return glm::vec3(0);
    return useWorldSpace ? positions[i] : Owner().TransformPoint(positions[i]);
}

} // namespace eng
