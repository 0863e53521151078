/*
 * Rebuilds a mesh's vertex normals by adding up the face normals at each corner and scaling the
 * sums to length 1.
 */
#include "engine/mesh/Mesh.h"

#include <glm/geometric.hpp>

namespace eng {

void Mesh::RecalculateNormals() {
    normals.assign(positions.size(), glm::vec3(0));
    for (std::size_t t = 0; t + 2 < indices.size(); t += 3) {
        const std::uint32_t a = indices[t], b = indices[t + 1], c = indices[t + 2];
        // A triangle with an index out of range adds nothing.
        if (a >= positions.size() || b >= positions.size() || c >= positions.size()) continue;
        // Left unnormalised: its length is twice the triangle's area, which gives larger faces
        // more weight.
        const glm::vec3 n = glm::cross(positions[b] - positions[a], positions[c] - positions[a]);
        normals[a] += n;
        normals[b] += n;
        normals[c] += n;
    }
    for (glm::vec3& n : normals) {
        const float len = glm::length(n);
        // A vertex with no triangle, or whose faces cancel out, gets +y instead of a division by
        // zero.
        n = len > 0 ? n / len : glm::vec3(0, 1, 0);
    }
    MarkChanged();
}

} // namespace eng
