#pragma once
// Keeps every vertex at a size proportional to the player's scale: at scene
// start, after a puzzle reset, and while the player resizes the world (both
// grips held).
#include "blackboard/ValueVariables.h"
#include "core/SO_Input.h"
#include "engine/scene/Component.h"

namespace Vorn::MeshScene {

class SO_MeshState;

class Mesh_VertexResizer final : public eng::Component {
public:
    SO_MeshState* _meshState = nullptr;
    FloatVariable* _playerScale = nullptr;
    Vorn::Core::SO_Input* _input = nullptr;

    void ResizeVertices();
    void OnResetPuzzle() { ResizeVertices(); }
    void OnStart() override { ResizeVertices(); }
    void OnUpdate() override;
};

} // namespace Vorn::MeshScene
