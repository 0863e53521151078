/*
 * Turns the end of a puzzle into a delayed event or a scene load. OnPuzzleCompletion starts one of
 * three timed routines, while OnReturnToMainMenu picks the next scene from the object's place in
 * the full list. Both paths load through LoadScene, where m_requestedScene lets only the first
 * request pass.
 */
#include "mesh_scene/Mesh_SceneManager.h"

#include "core/Core_SaveData.h"
#include "engine/base/Log.h"
#include "engine/scene/World.h"
#include "menu/SO_AllPacksAvailable.h"
#include "menu/SO_ObjectSceneSettings.h"
#include "menu/SO_SceneObject.h"
#include "menu/SO_SceneStarter.h"
#include "menu/SO_TutorialSettings.h"

namespace Vorn::MeshScene {

namespace {
void Invoke(const std::vector<std::function<void()>>& responses) {
    for (const auto& response : responses)
        if (response) response();
}
} // namespace

void Mesh_SceneManager::OnPuzzleCompletion() {
    if (!_sceneStarter || !_sceneStarter->IsTutorial) {
        StartRoutine(TimeToMoveToPortalOrNextModel());
        return;
    }
    Invoke(_onTutorialStep);
    if (_tutorialSettings && !_tutorialSettings->IsTutorialComplete()) {
        StartRoutine(TimeToResetPuzzle());
        return;
    }
    // Without tutorial settings there is no next shape to build: the run
    // goes back to the menu as after the last one.
    StartRoutine(TimeToReturnToMenu());
    Invoke(_onTutorialEnd);
}

eng::Routine Mesh_SceneManager::TimeToMoveToPortalOrNextModel() {
    co_await eng::Seconds(_portalSequenceStartDelay ? _portalSequenceStartDelay->RuntimeValue : 0.0f);
    // Read after the wait, so the flag's value at that moment decides. A missing flag counts as
    // solved before.
    GameEvent* next = _hasCompletedNewMesh && _hasCompletedNewMesh->RuntimeValue ? _startPortalSequence : _endSequence;
    if (next) next->Raise();
}

eng::Routine Mesh_SceneManager::TimeToResetPuzzle() {
    co_await eng::Seconds(_tutorialSettings ? _tutorialSettings->ResetPuzzleTimer : 0.0f);
    if (_resetPuzzle) _resetPuzzle->Raise();
}

eng::Routine Mesh_SceneManager::TimeToReturnToMenu() {
    co_await eng::Seconds(_sceneSettings ? _sceneSettings->EndPuzzleTimer : 0.0f);
    LoadScene(kMenuSceneName);
}

void Mesh_SceneManager::OnReturnToMainMenu() {
    // LoadScene has the same guard, but by then SceneObject would already have been advanced.
    if (!m_requestedScene.empty()) return;
    Menu::SO_SceneObject* object = _sceneStarter ? _sceneStarter->SceneObject : nullptr;
    const std::vector<Menu::SO_SceneObject*>* all = _allPacks ? &_allPacks->AllSceneObjects : nullptr;
    const int n = all ? static_cast<int>(all->size()) : 0;
    // -1 stands for no object and fails the range check below. Past that check object is not null,
    // so _sceneStarter is not null either.
    const int i = object ? object->ObjectNumberInListOfAllLoaded : -1;
    // A model that is not in the list (one played from a file) has no next
    // object: the player goes back to the menu.
    if (i < 0 || i >= n || (*all)[static_cast<std::size_t>(i)] != object) {
        LoadScene(kMenuSceneName);
        return;
    }
    const bool newlySolved = _hasCompletedNewMesh && _hasCompletedNewMesh->RuntimeValue;
    // Tested before the end of the list, so the credits still come when this object is the last
    // one.
    if (newlySolved && i == kCreditsObjectPlace && !Core::Core_SaveData::GetHasSeenCredits()) {
        LoadScene(kCreditsSceneName);
        return;
    }
    // With 30 objects, place 29 leads to the menu and place 28 goes on to 29.
    if (i >= n - 1) {
        LoadScene(kMenuSceneName);
        return;
    }
    // Set before the load, because the puzzle scene's components read SceneObject when they start.
    _sceneStarter->SceneObject = (*all)[static_cast<std::size_t>(i + 1)];
    LoadScene(kPuzzleSceneName);
}

void Mesh_SceneManager::LoadScene(const std::string& name) {
    if (!m_requestedScene.empty()) return;
    m_requestedScene = name;
    GetWorld().LoadScene(name, eng::LoadMode::Single);
}

} // namespace Vorn::MeshScene
