#pragma once
// The scenes around the puzzle that are built on the interface components:
// "Load" (the splash, the first scene of the game) and "Credits" (the
// game's own credits, back to the menu at the end), and the player rig they
// share: tracking space at the origin with the head (main camera, audio
// listener) and both controllers, each following its tracked device.
#include "scenes/Scenes.h"

namespace eng {
class AssetDatabase;
class GameObject;
class Scene;
} // namespace eng

namespace scenes {

struct InterfaceRig {
    eng::GameObject& origin;
    eng::GameObject& head;
    eng::GameObject& leftHand;
    eng::GameObject& rightHand;
};
// `withHands` false: the head only (hands are then the origin itself).
InterfaceRig BuildInterfaceRig(eng::Scene& scene, const PlayerView& view, bool withHands = true);

// Where the splash and the credits stand: straight ahead of a standing
// player, at eye height.
inline constexpr float kInterfaceDistance = 2.5f;

void BuildLoadScene(eng::Scene& scene, eng::AssetDatabase& assets, const PlayerView& view = {});

} // namespace scenes
