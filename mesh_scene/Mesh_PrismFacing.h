#pragma once
// One per puzzle scene, made by the scene and named in the `_prismFacing` of
// every line's prism renderer: faces every line late in the frame. A line's facing
// depends only on the camera's position and the line's own transforms, so in
// a frame in which no camera and no parent of a line has moved, only the
// lines that changed themselves are faced again; the result is the same as
// facing every line every frame.
//
// Lines join when enabled and leave when disabled or destroyed.
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"
#include "mesh_scene/Mesh_PrismRenderer.h"
#include "mesh_scene/SlotList.h"

#include <glm/mat4x4.hpp>

#include <vector>

namespace Vorn::MeshScene {

class Mesh_PrismFacing final : public eng::Component {
public:
    void Add(Mesh_PrismRenderer& prism);
    void Remove(Mesh_PrismRenderer& prism) { m_prisms.Remove(prism); }
    // The prism changed itself: face it again this frame.
    void Moved(Mesh_PrismRenderer& prism);
    void OnLateUpdate() override;

private:
    struct Watched {
        eng::Ref<eng::GameObject> object;
        glm::mat4 pose{0};
    };
    bool Changed(std::vector<Watched>& watched);
    void Watch(std::vector<Watched>& watched, eng::GameObject* object);

    SlotList<Mesh_PrismRenderer, &Mesh_PrismRenderer::m_facingSlot> m_prisms;
    std::vector<eng::Ref<Mesh_PrismRenderer>> m_moved;
    std::vector<Watched> m_cameras;
    std::vector<Watched> m_parents;
};

} // namespace Vorn::MeshScene
