#pragma once
// On a hand: keeps its preview line as wide as a drawn line, following the
// player's scale while the player resizes the world (both grips held).
#include "blackboard/ValueVariables.h"
#include "core/SO_Input.h"
#include "engine/render/LineRenderer.h"
#include "engine/scene/Component.h"

namespace Vorn::MeshScene {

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
