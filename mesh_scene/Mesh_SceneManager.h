#pragma once
// What follows a completed puzzle in "Main". A normal run waits
// _portalSequenceStartDelay seconds, then raises _startPortalSequence for a
// newly solved object or _endSequence for one solved before; the portal (on
// returnToMainMenu) or the end sequence (directly) then calls
// OnReturnToMainMenu, which loads the credits, the menu or the next object's
// puzzle. A tutorial run steps through the tutorial's shapes in place and
// goes back to the menu after the last.
//
// OnPuzzleCompletion must answer the completion after the save handler: it
// reads the tutorial step and _hasCompletedNewMesh the save handler has just
// written. Scenes load by name, replacing this one; one request per scene
// (a second OnReturnToMainMenu would read the object already moved on to and
// skip one). The timed routines belong to this component and end with it.
#include "blackboard/GameEvent.h"
#include "blackboard/ValueVariables.h"
#include "engine/scene/Component.h"

#include <functional>
#include <string>
#include <vector>

namespace Vorn::Menu {
class SO_AllPacksAvailable;
class SO_ObjectSceneSettings;
class SO_SceneStarter;
class SO_TutorialSettings;
} // namespace Vorn::Menu

namespace Vorn::MeshScene {

// The scenes the puzzle scene goes on to.
inline constexpr const char* kPuzzleSceneName = "Main";
inline constexpr const char* kMenuSceneName = "MainMenu";
inline constexpr const char* kCreditsSceneName = "Credits";
// The credits come after the first completion of the object at this place of
// the whole list (the twentieth), if they have not been seen.
inline constexpr int kCreditsObjectPlace = 19;

class Mesh_SceneManager final : public eng::Component {
public:
    Vorn::Menu::SO_ObjectSceneSettings* _sceneSettings = nullptr; // EndPuzzleTimer
    Vorn::Menu::SO_SceneStarter* _sceneStarter = nullptr;         // IsTutorial, SceneObject (written on)
    Vorn::Menu::SO_TutorialSettings* _tutorialSettings = nullptr; // the shapes, the step, ResetPuzzleTimer
    Vorn::Menu::SO_AllPacksAvailable* _allPacks = nullptr;        // AllSceneObjects, in menu order
    FloatVariable* _portalSequenceStartDelay = nullptr;
    BoolVariable* _hasCompletedNewMesh = nullptr;
    GameEvent* _resetPuzzle = nullptr;
    GameEvent* _startPortalSequence = nullptr;
    GameEvent* _endSequence = nullptr;
    // Once per completed tutorial shape; once after the last shape.
    std::vector<std::function<void()>> _onTutorialStep;
    std::vector<std::function<void()>> _onTutorialEnd;

    // Response to the puzzle-complete event (after the save handler's).
    void OnPuzzleCompletion();
    // Response to returnToMainMenu, and called by the end sequence once the
    // model has gone. Chooses the next scene and loads it.
    void OnReturnToMainMenu();

    // The scene this manager has asked for; empty until it has.
    const std::string& RequestedScene() const { return m_requestedScene; }

private:
    eng::Routine TimeToMoveToPortalOrNextModel();
    eng::Routine TimeToResetPuzzle();
    eng::Routine TimeToReturnToMenu();
    void LoadScene(const std::string& name);

    std::string m_requestedScene;
};

} // namespace Vorn::MeshScene
