#pragma once
// Keep vertex spheres and the preview line at a size proportional to the
// player's scale while the player resizes the world (both grips held).
#include "blackboard/ValueVariables.h"
#include "core/SO_Input.h"
#include "engine/render/LineRenderer.h"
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

class Mesh_ResizeLineRenderer final : public eng::Component {
public:
    Vorn::Core::SO_Input* _input = nullptr;
    FloatVariable* _playerScale = nullptr;
    FloatVariable* _lineWidth = nullptr;
    eng::Ref<eng::LineRenderer> _lineRend;

    void OnCreate() override;
    void OnStart() override { Resize(); }
    void OnUpdate() override;

private:
    void Resize();
};

} // namespace Vorn::MeshScene
