#pragma once
// The credits scene's two small parts.
//
// Menu_CreditsSceneManager records that the credits were seen as soon as the
// scene's components are created (before anything of the scene has
// started), and LoadMainMenu() (bound to the end of the last page) goes back
// to the menu.
//
// Menu_CreditsParentSetter: Reposition() makes its object a child of the
// moving credits, keeping its world pose, and one physics step later lets
// it go again (no parent, world pose kept); a second Reposition() restarts
// that wait.
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace Vorn::Menu {

class Menu_CreditsSceneManager final : public eng::Component {
public:
    void OnCreate() override;
    void LoadMainMenu();
};

class Menu_CreditsParentSetter final : public eng::Component {
public:
    eng::Ref<eng::GameObject> _creditsTransform;
    void Reposition();

private:
    eng::Routine Unparent();
    eng::RoutineHandle _unparent;
};

} // namespace Vorn::Menu
