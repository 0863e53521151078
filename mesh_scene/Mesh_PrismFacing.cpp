/*
 * Turns prisms to the camera late in the frame, and only where something changed. Add and Moved
 * queue single prisms; OnLateUpdate turns all members when a watched camera or parent has a new
 * pose, otherwise just the queued ones, and then empties the queue.
 */
#include "mesh_scene/Mesh_PrismFacing.h"

#include <vector>

namespace Vorn::MeshScene {

void Mesh_PrismFacing::Watch(std::vector<Watched>& watched, eng::GameObject* object) {
    if (!object) return;
    for (const Watched& w : watched)
        if (w.object == object) return;
    watched.push_back({object, glm::mat4(0)}); // compares unequal: faces once
}

bool Mesh_PrismFacing::Changed(std::vector<Watched>& watched) {
    bool changed = false;
    std::erase_if(watched, [](const Watched& w) { return !w.object; });
    for (Watched& w : watched) {
        const glm::mat4& pose = w.object->LocalToWorld();
        if (pose != w.pose) {
            w.pose = pose;
            changed = true;
        }
    }
    return changed;
}

void Mesh_PrismFacing::Add(Mesh_PrismRenderer& prism) {
    m_prisms.Add(prism);
    Watch(m_cameras, prism._camera.get());
    Watch(m_parents, prism.Owner().Parent());
    prism.m_moved = true;
    m_moved.emplace_back(prism);
}

void Mesh_PrismFacing::Moved(Mesh_PrismRenderer& prism) { m_moved.emplace_back(prism); }

void Mesh_PrismFacing::OnLateUpdate() {
    // Both lists are checked before the test below: joining the calls with || would skip storing
    // the parents' new poses whenever a camera had moved.
    const bool cameraMoved = Changed(m_cameras);
    const bool parentMoved = Changed(m_parents);
    if (cameraMoved || parentMoved) {
        // The loop below uses members without a null check, so dead ones must go first.
        m_prisms.Prune();
        for (const auto& p : m_prisms.Members()) p->FaceCamera();
    } else {
        for (const auto& p : m_moved)
            if (Mesh_PrismRenderer* prism = p.get()) prism->FaceCamera();
    }
    for (const auto& p : m_moved)
        if (Mesh_PrismRenderer* prism = p.get()) prism->m_moved = false;
    m_moved.clear();
}

} // namespace Vorn::MeshScene
