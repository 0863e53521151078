#pragma once
// "MainMenu", the menu of packs: the player rig with a menu pointer on each
// hand, one layout per pack (the "Starter Pack" in the scene itself, every
// other pack a template the packs handler clones), the paging arrows, the
// scene starters and the menu's sky, fading from whatever the last scene
// showed to the menu's colours.
//
// Slots and arrows are on kMenuLayer, the only layer the pointers' rays see.
// Each pack shows its objects in rows of kSlotsPerRow on an arc in front of
// the player, at kSlotDistance.
#include "scenes/Scenes.h"

namespace eng {
class AssetDatabase;
class Scene;
} // namespace eng

namespace scenes {

inline constexpr int kMenuLayer = 10;
inline constexpr int kSlotsPerRow = 7;
inline constexpr float kSlotDistance = 2.2f;

void BuildMenuScene(eng::Scene& scene, eng::AssetDatabase& assets, const PlayerView& view = {});

} // namespace scenes
