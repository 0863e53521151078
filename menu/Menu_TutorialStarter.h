#pragma once
#include "engine/scene/Component.h"

namespace Vorn::Menu {

class SO_SceneStarter;

// Starts the tutorial at once, as the menu's components are created, for a
// player who has not completed it.
class Menu_TutorialStarter final : public eng::Component {
public:
    SO_SceneStarter* _sceneSettings = nullptr;
    void OnCreate() override;
};

} // namespace Vorn::Menu
