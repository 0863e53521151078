#pragma once
// The authoring weld as a step-by-step reference for eng::Weld: it visits
// every vertex against every other one (quadratic), and rewrites the whole
// triangle list at each merge. Kept literal on purpose; only tests use it.
#include "engine/mesh/Mesh.h"

#include <glm/vec3.hpp>

#include <cstdint>
#include <vector>

namespace mesh_test {

inline bool ReferenceEqual(const glm::vec3& a, const glm::vec3& b) {
    const float dx = a.x - b.x;
    const float dy = a.y - b.y;
    const float dz = a.z - b.z;
    return dx * dx + dy * dy + dz * dz < 1e-10f;
}

inline int ReferenceIndexOf(const std::vector<glm::vec3>& list, const glm::vec3& p) {
    for (std::size_t k = 0; k < list.size(); ++k)
        if (ReferenceEqual(list[k], p)) return static_cast<int>(k);
    return -1;
}

inline eng::Mesh ReferenceWeld(const eng::Mesh& source) {
    const std::vector<glm::vec3>& vertices = source.positions;
    const int vertexCount = static_cast<int>(vertices.size());
    std::vector<glm::vec3> flaggedVertexes;
    std::vector<glm::vec3> newVertexList;
    std::vector<int> newTriangles(source.indices.begin(), source.indices.end());
    std::vector<int> F; // lowest-numbered source vertex of each flagged position

    auto replace = [&](int from, int to) {
        for (int& t : newTriangles)
            if (t == from) t = to;
    };

    for (int i = 0; i < vertexCount; ++i) {
        bool shared = false;
        for (int j = 0; j < vertexCount; ++j) {
            if (j == i || !ReferenceEqual(vertices[j], vertices[i])) continue;
            shared = true;
            const int k = ReferenceIndexOf(flaggedVertexes, vertices[j]);
            if (k >= 0) {
                replace(j, F[k]);
            } else {
                flaggedVertexes.push_back(vertices[j]);
                F.push_back(i);
                newVertexList.push_back(vertices[i]);
                replace(j, i);
            }
        }
        if (!shared) newVertexList.push_back(vertices[i]);
    }
    for (int& t : newTriangles) t = ReferenceIndexOf(newVertexList, vertices[t]);

    eng::Mesh out;
    out.name = source.name;
    out.positions = newVertexList;
    out.indices.assign(newTriangles.begin(), newTriangles.end());
    return out;
}

} // namespace mesh_test
