#pragma once
// A simple way to leave a scene for the menu, chosen by
// `_sceneChangingMethod` when the component first becomes active: after
// `_timeToGoToMainScene` seconds, at once, or only when the scene calls
// GoToMainMenu() (which loads "MainMenu", replacing the loaded scenes).
#include "engine/scene/Component.h"
#include "menu/FunctionInvokingType.h"

namespace Vorn::UI {

class UI_LoadSceneTimer final : public eng::Component {
public:
    Vorn::Menu::FunctionInvokingType _sceneChangingMethod = Vorn::Menu::FunctionInvokingType::WaitForTimer;
    float _timeToGoToMainScene = 5;

    void OnStart() override;
    void GoToMainMenu();

private:
    eng::Routine WaitThenGo();
};

} // namespace Vorn::UI
