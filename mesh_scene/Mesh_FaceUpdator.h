#pragma once
// Keeps the model's visible surface equal to the complete triangles: each
// complete triangle its own three vertices (flat-shaded, model winding), in
// order of completion. Answers the lines' `_updateFace` event, which comes
// once per newly completed triangle; the mesh grows by the triangles
// completed since the last answer, which gives the same mesh as building it
// again from all of them.
#include "engine/render/MeshFilter.h"
#include "engine/scene/Component.h"

namespace Vorn::MeshScene {

class SO_MeshState;

class Mesh_FaceUpdator final : public eng::Component {
public:
    SO_MeshState* _meshState = nullptr;
    eng::Ref<eng::MeshFilter> meshFilter;

    void OnFaceUpdate();
    void OnCreate() override;

private:
    std::uint64_t m_generation = ~0ull;
    std::uint64_t m_version = 0;
    std::size_t m_drawnSlots = 0;
};

} // namespace Vorn::MeshScene
