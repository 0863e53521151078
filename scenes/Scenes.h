#pragma once
// The game's scenes and asset kinds, registered with a world and an asset
// database at start-up. Each scene is one set-up function (see the .cpp files
// beside this one) that builds its objects, sets their fields and binds their
// event responses.
namespace eng {
class AssetDatabase;
class World;
} // namespace eng

namespace scenes {

// Every asset kind the game's authored data may name.
void RegisterAssetTypes(eng::AssetDatabase& assets);
// Every scene, by name.
void RegisterScenes(eng::World& world, eng::AssetDatabase& assets);

} // namespace scenes
