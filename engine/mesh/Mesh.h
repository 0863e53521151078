#pragma once
// A triangle mesh: positions and one triangle index list (three indices a
// triangle), with optional per-vertex normals. Puzzle models, completed
// faces and generated geometry all use it. Meshes are shared by pointer
// between assets and renderers; `Version` rises on every change so that a
// renderer knows when to upload again.
#include <glm/vec3.hpp>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace eng {

class Mesh {
public:
    std::string name;
    std::vector<glm::vec3> positions;
    std::vector<std::uint32_t> indices;
    std::vector<glm::vec3> normals; // empty, or one per position

    std::size_t VertexCount() const { return positions.size(); }
    std::size_t TriangleCount() const { return indices.size() / 3; }
    std::uint64_t Version() const { return m_version; }
    // Call after changing the lists directly.
    void MarkChanged() { ++m_version; }

    void Clear() {
        positions.clear();
        indices.clear();
        normals.clear();
        MarkChanged();
    }
    // Face normals averaged at each vertex (area weighted); a flat-shaded
    // mesh (every triangle its own three vertices) gets its face normals.
    void RecalculateNormals();

private:
    std::uint64_t m_version = 0;
};

using MeshPtr = std::shared_ptr<Mesh>;

} // namespace eng
