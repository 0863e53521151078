#include "mesh_scene/Mesh_FaceUpdator.h"

#include "mesh_scene/Mesh_VertexData.h"
#include "mesh_scene/SO_MeshState.h"

#include <glm/geometric.hpp>

namespace Vorn::MeshScene {

void Mesh_FaceUpdator::OnCreate() {
    if (!meshFilter) meshFilter = Owner().Get<eng::MeshFilter>();
}

void Mesh_FaceUpdator::OnFaceUpdate() {
    eng::MeshFilter* filter = meshFilter.get();
    if (!filter || !_meshState) return;
    if (!filter->mesh) filter->mesh = std::make_shared<eng::Mesh>();
    eng::Mesh& mesh = *filter->mesh;
    const TriangleSet& complete = _meshState->CompleteTriangles;
    // Complete triangles are only appended during a puzzle: the ones past the
    // slots already drawn are the new ones. Start over when the mesh is not
    // the one this component grew (a new puzzle, or someone else changed it).
    if (m_generation != _meshState->Generation() || mesh.Version() != m_version ||
        complete.SlotCount() < m_drawnSlots || mesh.TriangleCount() > complete.Count()) {
        mesh.Clear();
        m_drawnSlots = 0;
        m_generation = _meshState->Generation();
        // Room for the whole model at once: growing by doubling would hold
        // up to twice the solved model's faces.
        const std::size_t corners = 3 * _meshState->Triangles->size();
        mesh.indices.reserve(corners);
        mesh.positions.reserve(corners);
        mesh.normals.reserve(corners);
    }
    // Only appended from here on: the renderer sends just the new triangles.
    filter->appended.Note(mesh);
    complete.ForEachSince(m_drawnSlots, [&](const Mesh_Triangle* t) {
        glm::vec3 corner[3];
        int i = 0;
        for (int id : t->ToInt()) {
            const Mesh_VertexData* v = _meshState->Vertex(id);
            corner[i++] = v ? v->Owner().LocalPosition() : glm::vec3(0);
        }
        const glm::vec3 n = glm::cross(corner[1] - corner[0], corner[2] - corner[0]);
        const float len = glm::length(n);
        const glm::vec3 normal = len > 0 ? n / len : glm::vec3(0, 1, 0);
        for (const glm::vec3& c : corner) {
            mesh.indices.push_back(static_cast<std::uint32_t>(mesh.positions.size()));
            mesh.positions.push_back(c);
            mesh.normals.push_back(normal);
        }
    });
    m_drawnSlots = complete.SlotCount();
    mesh.MarkChanged();
    filter->appended.Done(mesh);
    m_version = mesh.Version();
}

} // namespace Vorn::MeshScene
