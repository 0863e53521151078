#pragma once
// The menu's delayed scene starts: each waits MenuSceneStartingTime seconds
// (read when it starts) on a routine of this component, so the menu's exit
// animations can play, then starts the scene through the scene starter. A
// pending start ends with the menu scene.
#include "engine/scene/Component.h"

namespace Vorn::Menu {

class SO_SceneStarter;

class Menu_ObjectSceneStarter final : public eng::Component {
public:
    SO_SceneStarter* _sceneStarter = nullptr;

    void DelaySceneStarting(); // then StartScene(): "Main"
    void LoadNewScene() { DelaySceneStarting(); }
    void StartTutorial(); // then StartTutorial(): "Tutorial"
    void StartCredits();  // then StartCredits(): "Credits"

private:
    enum class Target { Scene, Tutorial, Credits };
    eng::Routine Delayed(Target target);
};

} // namespace Vorn::Menu
