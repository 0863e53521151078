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

// The vertical field of view of a desk player's view, in degrees: wide
// enough to see the model and the hands, narrow enough that the edges of
// a monitor's picture are not stretched.
inline constexpr float kDefaultFieldOfView = 65.0f;

// How the player looks at the scenes: the main camera's vertical field of
// view (degrees) and the width / height of the picture the start of a scene
// is framed for.
struct PlayerView {
    float verticalFov = kDefaultFieldOfView;
    float aspect = 1280.0f / 720.0f;
};

// Every asset kind the game's authored data may name.
void RegisterAssetTypes(eng::AssetDatabase& assets);
// Every scene, by name; the scenes with a camera of their own give it `view`.
void RegisterScenes(eng::World& world, eng::AssetDatabase& assets, const PlayerView& view = {});

// The scene's one input reader (the object "Input"), through which all of
// the scene reads the controllers. Every scene's set-up makes it with this
// call, as its first object.
Vorn::Core::Core_InputGetter& AddInputReader(eng::Scene& scene, Vorn::Core::SO_Input* input);

} // namespace scenes
