#pragma once
// Marks the puzzle's progress in stages as faces close: a quarter, half and
// three quarters of the triangles (normal runs only), and the whole model
// (tutorial runs too). Answers the lines' `_updateFace`, raised once per
// triangle that becomes a face.
//
// Thresholds use whole-number division: T / 4, T / 2 and 3 x (T / 4) (for
// T = 10: 2, 5 and 6). Stages come in order, each once, at most one per face
// update, except on the face that completes the model: every stage not yet
// raised is raised then, in order, and the complete event last, so that what
// answers the completion (the final colour, the completion music) has the
// last word over a stage's answer.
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
    int stage = 0; // stages raised so far, 0 to 3

    void OnFaceUpdate();
    void OnStart() override { stage = 0; }

private:
    // Raises the next stage if `complete` faces of `total` reach it.
    bool RaiseNextStage(int complete, int total);
};

} // namespace Vorn::MeshScene
