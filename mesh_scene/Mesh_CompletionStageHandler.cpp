/*
 * Compares the complete triangles with the model's total on each call and raises the progress
 * events.
 */
#include "mesh_scene/Mesh_CompletionStageHandler.h"

#include "menu/SO_SceneStarter.h"
#include "mesh_scene/SO_MeshState.h"

namespace Vorn::MeshScene {

void Mesh_CompletionStageHandler::OnFaceUpdate() {
    if (!_meshState) return;
    const int total = static_cast<int>(_meshState->Triangles->size());
    const int complete = static_cast<int>(_meshState->CompleteTriangles.Count());
    if (complete == total && _completePuzzleEvent) _completePuzzleEvent->Raise();
    if (_sceneStarter && _sceneStarter->IsTutorial) return;
    // With 10 triangles the stages are reached at 2, 5 and 6 complete ones. A stage with no event
    // set still advances, so the later ones stay reachable.
    const int quarter = total / 4;
    GameEvent* raise = nullptr;
    bool reached = false;
    switch (stage) {
    case 0: reached = complete >= quarter, raise = _firstQuarterCompletion; break;
    case 1: reached = complete >= total / 2, raise = _midPointCompletion; break;
    case 2: reached = complete >= 3 * quarter, raise = _thirdQuarterCompletion; break;
    default: break;
    }
    if (!reached) return;
    if (raise) raise->Raise();
    ++stage;
}

} // namespace Vorn::MeshScene
