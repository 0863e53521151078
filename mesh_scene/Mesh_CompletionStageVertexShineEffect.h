#pragma once
// At the half-way stage every vertex of the puzzle blinks once, all at once.
// Answers the half-way stage event.
#include "engine/scene/Component.h"

namespace Vorn::MeshScene {

class SO_MeshState;

class Mesh_CompletionStageVertexShineEffect final : public eng::Component {
public:
    SO_MeshState* _meshState = nullptr; // Vertexes: every vertex of the puzzle

    void OnHalfPointCompletion();
};

} // namespace Vorn::MeshScene
