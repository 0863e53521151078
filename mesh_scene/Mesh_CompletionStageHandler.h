#pragma once
// Marks the puzzle's progress in stages as faces close: a quarter, half and
// three quarters of the triangles (normal runs only), and the whole model
// (tutorial runs too). Answers the lines' `_updateFace`.
#include "blackboard/GameEvent.h"
#include "engine/scene/Component.h"

namespace Vorn::Menu {
class SO_SceneStarter;
}

namespace Vorn::MeshScene {

class SO_MeshState;

class Mesh_CompletionStageHandler final : public eng::Component {
public:
    SO_MeshState* _meshState = nullptr;
    Vorn::Menu::SO_SceneStarter* _sceneStarter = nullptr;
    GameEvent* _firstQuarterCompletion = nullptr;
    GameEvent* _midPointCompletion = nullptr;
    GameEvent* _thirdQuarterCompletion = nullptr;
    GameEvent* _completePuzzleEvent = nullptr;
    int stage = 0;

    // At most one stage per face; the complete event before any stage of
    // the same face. Thresholds use whole-number division (T / 4, T / 2,
    // 3 x (T / 4)).
    void OnFaceUpdate();
    void OnStart() override { stage = 0; }
};

} // namespace Vorn::MeshScene
