#pragma once
// Empties the line list at scene start and destroys every line at a puzzle
// reset.
#include "engine/scene/Component.h"

namespace Vorn::MeshScene {

class SO_MeshState;

class Mesh_LineReseter final : public eng::Component {
public:
    SO_MeshState* _meshState = nullptr;
    void OnPuzzleReset();
    void OnStart() override;
};

} // namespace Vorn::MeshScene
