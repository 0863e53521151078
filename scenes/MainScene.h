#pragma once
// "Main", the puzzle scene: the player rig with a connection handler on each
// hand, the model object that builds the chosen object's puzzle, the vertex
// and line templates, the sky, and the event wiring between them.
//
// The model starts framed for a desk player: its middle at the desk eye
// height straight ahead, far enough away that all of it is in `view`
// (Vorn::MeshScene::FramedModelPosition). Its faces show from both sides,
// so progress shows from behind too.
#include "scenes/Scenes.h"

namespace eng {
class AssetDatabase;
class Scene;
} // namespace eng

namespace scenes {

// Layers of the puzzle's trigger volumes: hands touch vertices and lines;
// vertices and lines never touch each other.
inline constexpr int kHandLayer = 8;
inline constexpr int kPuzzleLayer = 9;

void BuildMainScene(eng::Scene& scene, eng::AssetDatabase& assets, const PlayerView& view = {});

} // namespace scenes
