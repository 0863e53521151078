#pragma once
// The hand panel as every scene with one builds it: the menu button opens a
// 3 x 3 panel of round buttons in front of the player, its legend under the
// buttons, a border round it, and the right controller's ray to point with.
//
//   row 1   back to the menu   music          help (solution model)
//   row 2   tutorial           credits        more (erase progress, confirm)
//   row 3                      quit
// The tutorial and credits buttons need the menu's delayed scene starter
// and are left out where there is none (the puzzle scene).
//
// Where the panel stands: `_panelTarget` is a point 0.7 m in front of the
// head, a little low and to the left; the panel is put there as it opens
// and then stays still in the world (it does not follow the hand), so the
// buttons keep still under the ray.
#include "scenes/Scenes.h"

namespace eng {
class AssetDatabase;
class GameObject;
class Scene;
} // namespace eng
namespace Vorn::Menu {
class Menu_HandPannelHandler;
class Menu_ObjectSceneStarter;
} // namespace Vorn::Menu

namespace scenes {

// The layer of the panel's buttons: the only one the panel ray sees.
inline constexpr int kPanelLayer = 5;

struct HandPanelLinks {
    eng::GameObject& head;
    eng::GameObject& leftHand;
    eng::GameObject& rightHand;
    Vorn::Core::Core_InputGetter& inputReader;
    Vorn::Menu::Menu_ObjectSceneStarter* sceneStarter = nullptr; // the menu's: tutorial and credits buttons
    // Reads the music level at the start of the scene (scenes without music
    // of their own: the menu, the credits).
    bool readsMusicLevel = false;
};

Vorn::Menu::Menu_HandPannelHandler& BuildHandPanel(eng::Scene& scene, eng::AssetDatabase& assets,
                                                   const HandPanelLinks& links);

} // namespace scenes
