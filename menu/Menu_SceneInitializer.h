#pragma once
// Resets the menu's shared values when the menu starts: the player's scale
// to 1 and no object chosen.
#include "engine/scene/Component.h"

class FloatVariable;

namespace Vorn::Menu {

class SO_SceneStarter;

class Menu_SceneInitializer final : public eng::Component {
public:
    SO_SceneStarter* _sceneStarter = nullptr;
    FloatVariable* _playerScale = nullptr;
    void OnStart() override;
};

} // namespace Vorn::Menu
