#pragma once
// The game's scenes and asset kinds, registered with a world and an asset
// database at start-up. Each scene is one set-up function (see the .cpp files
// beside this one) that builds its objects, sets their fields and binds their
// event responses.
namespace eng {
class AssetDatabase;
class Scene;
class World;
} // namespace eng
namespace Vorn::Core {
class Core_InputGetter;
class SO_Input;
} // namespace Vorn::Core

namespace scenes {

// Every asset kind the game's authored data may name.
void RegisterAssetTypes(eng::AssetDatabase& assets);
// Every scene, by name.
void RegisterScenes(eng::World& world, eng::AssetDatabase& assets);

// The scene's one input reader (the object "Input"), through which all of
// the scene reads the controllers. Every scene's set-up makes it with this
// call, as its first object.
Vorn::Core::Core_InputGetter& AddInputReader(eng::Scene& scene, Vorn::Core::SO_Input* input);

} // namespace scenes
