/*
 * Turns a completed puzzle into recorded progress, branching on the scene starter. A tutorial run
 * moves its step on and returns; otherwise HandleSaveIncrementation compares the object's number
 * with the one stored for its pack and raises the total.
 */
#include "mesh_scene/Mesh_SaveHandler.h"

#include "blackboard/ValueVariables.h"
#include "core/Core_SaveData.h"
#include "engine/base/Log.h"
#include "menu/SO_SceneObject.h"
#include "menu/SO_SceneStarter.h"
#include "menu/SO_TutorialSettings.h"

namespace Vorn::MeshScene {

using Vorn::Core::Core_SaveData;

void Mesh_SaveHandler::OnStart() {
    // Cleared so that a true left by an earlier puzzle is not taken for this one's.
    if (_hasCompletedNewMesh) _hasCompletedNewMesh->RuntimeValue = false;
}

void Mesh_SaveHandler::OnPuzzleComplete() {
    if (!_sceneStartingSettings) {
        eng::Log::Warning("The puzzle is complete but the save handler has no scene starter: nothing is recorded");
        return;
    }
    if (_sceneStartingSettings->IsTutorial) {
        if (!_tutorialSettings) {
            eng::Log::Warning("A tutorial shape is complete but there are no tutorial settings: the step is not kept");
            return;
        }
        ++_tutorialSettings->CurrentTutorialStep;
        // Tested after the increment, so the check sees the step just reached.
        if (_tutorialSettings->IsTutorialComplete()) Core_SaveData::SetCompletedTutorial(true);
        return;
    }
    HandleSaveIncrementation();
}

void Mesh_SaveHandler::HandleSaveIncrementation() {
    const Vorn::Menu::SO_SceneObject* object = _sceneStartingSettings ? _sceneStartingSettings->SceneObject : nullptr;
    if (!object) {
        eng::Log::Warning("The puzzle is complete but no object was chosen: nothing is recorded");
        return;
    }
    // A model played from a file belongs to no pack: it counts, but moves no
    // pack's progress (an empty key would be a pack of its own).
    if (!object->PackSKU.empty() && Core_SaveData::GetCurrentPuzzleInPack(object->PackSKU) == object->ObjectNumber) {
        if (_hasCompletedNewMesh) _hasCompletedNewMesh->RuntimeValue = true;
        // With the pack at 4, finishing object 4 stores 5; finishing object 2, or 4 a second time,
        // fails the test above and leaves the pack as it is.
        Core_SaveData::SetCurrentPuzzle(object->PackSKU, object->ObjectNumber + 1);
    }
    Core_SaveData::SetTotalNumberCompletedObjects(Core_SaveData::GetTutalNumberCompletedObjects() + 1);
}

} // namespace Vorn::MeshScene
