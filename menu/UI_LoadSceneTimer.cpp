/*
 * Picks at start how GoToMainMenu() is reached; the timed way runs as a routine, so the wait does
 * not hold up the frame.
 */
#include "menu/UI_LoadSceneTimer.h"

#include "engine/scene/World.h"

namespace Vorn::UI {

void UI_LoadSceneTimer::OnStart() {
    using Vorn::Menu::FunctionInvokingType;
    switch (_sceneChangingMethod) {
    case FunctionInvokingType::WaitForTimer: StartRoutine(WaitThenGo()); break;
    case FunctionInvokingType::Imediately: GoToMainMenu(); break;
    case FunctionInvokingType::InvokeFunction: break;
    }
}

eng::Routine UI_LoadSceneTimer::WaitThenGo() {
    co_await eng::Seconds(_timeToGoToMainScene);
    GoToMainMenu();
}

void UI_LoadSceneTimer::GoToMainMenu() { GetWorld().LoadScene("MainMenu"); }

} // namespace Vorn::UI
