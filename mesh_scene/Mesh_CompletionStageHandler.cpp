/*
 * Turns the count of complete triangles into progress events, raised in order as stage moves from
 * 0 to 3. The tutorial gets only the completion event; a missing _sceneStarter counts as no
 * tutorial.
 */
#include "mesh_scene/Mesh_CompletionStageHandler.h"

#include "menu/SO_SceneStarter.h"
#include "mesh_scene/SO_MeshState.h"

namespace Vorn::MeshScene {

void Mesh_CompletionStageHandler::OnFaceUpdate() {
    if (!_meshState) return;
    const int total = static_cast<int>(_meshState->Triangles->size());
    const int complete = static_cast<int>(_meshState->CompleteTriangles.Count());
    const bool done = total > 0 && complete == total;
    if (!_sceneStarter || !_sceneStarter->IsTutorial) {
        if (done) {
            // Raises the stages still due before the completion event. It ends because stage 3
            // returns false.
            while (RaiseNextStage(complete, total)) {
            }
        } else {
            RaiseNextStage(complete, total);
        }
    }
    if (done && _completePuzzleEvent) _completePuzzleEvent->Raise();
}

bool Mesh_CompletionStageHandler::RaiseNextStage(int complete, int total) {
    // Integer division rounds down: 10 triangles give thresholds of 2, 5 and 6.
    const int quarter = total / 4;
    GameEvent* event = nullptr;
    int threshold = 0;
    switch (stage) {
    case 0: threshold = quarter, event = _firstQuarterCompletion; break;
    case 1: threshold = total / 2, event = _midPointCompletion; break;
    case 2: threshold = 3 * quarter, event = _thirdQuarterCompletion; break;
    default: return false;
    }
    if (complete < threshold) return false;
    // Advanced before raising, so a listener that leads back here does not raise the same stage
    // twice.
    ++stage;
    if (event) event->Raise();
    return true;
}

} // namespace Vorn::MeshScene
