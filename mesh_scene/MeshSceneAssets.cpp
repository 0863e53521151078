/*
 * Makes the puzzle's two asset types known to an asset database, each under the name of its own
 * class.
 */
#include "mesh_scene/MeshSceneAssets.h"

#include "engine/assets/AssetDatabase.h"
#include "mesh_scene/SO_MeshState.h"
#include "mesh_scene/SO_VertexAnimationSettings.h"

namespace Vorn::MeshScene {
void RegisterMeshSceneAssetTypes(eng::AssetDatabase& assets) {
    assets.RegisterType<SO_MeshState>("SO_MeshState");
    assets.RegisterType<SO_VertexAnimationSettings>("SO_VertexAnimationSettings");
}
} // namespace Vorn::MeshScene
