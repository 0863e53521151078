/*
 * Starts the scenes that lead out of the menu and resets the values the menu shares. The three
 * starts defined here differ only in the target they pass to one waiting routine, while the
 * tutorial starter calls the scene starter without that wait.
 */
#include "menu/Menu_ObjectSceneStarter.h"

#include "blackboard/ValueVariables.h"
#include "core/Core_SaveData.h"
#include "menu/Menu_SceneInitializer.h"
#include "menu/Menu_TutorialStarter.h"
#include "menu/SO_SceneStarter.h"

namespace Vorn::Menu {

eng::Routine Menu_ObjectSceneStarter::Delayed(Target target) {
    SO_SceneStarter* starter = _sceneStarter;
    // Without a scene starter the routine ends before waiting and the request has no effect.
    if (!starter) co_return;
    co_await eng::Seconds(starter->MenuSceneStartingTime);
    switch (target) {
    case Target::Scene: starter->StartScene(); break;
    case Target::Tutorial: starter->StartTutorial(); break;
    case Target::Credits: starter->StartCredits(); break;
    }
}

void Menu_ObjectSceneStarter::DelaySceneStarting() { StartRoutine(Delayed(Target::Scene)); }
void Menu_ObjectSceneStarter::StartTutorial() { StartRoutine(Delayed(Target::Tutorial)); }
void Menu_ObjectSceneStarter::StartCredits() { StartRoutine(Delayed(Target::Credits)); }

void Menu_TutorialStarter::OnCreate() {
    if (_sceneSettings && !Vorn::Core::Core_SaveData::GetCompletedTutorial()) _sceneSettings->StartTutorial();
}

void Menu_SceneInitializer::OnStart() {
    if (_playerScale) _playerScale->RuntimeValue = 1;
    // A slot press writes this field; clearing it lets the menu begin with no earlier choice.
    if (_sceneStarter) _sceneStarter->SceneObject = nullptr;
}

} // namespace Vorn::Menu
