#pragma once
namespace eng {
class AssetDatabase;
}

namespace Vorn::MeshScene {
// Registers the puzzle's asset kinds (the puzzle state, the vertex timings).
void RegisterMeshSceneAssetTypes(eng::AssetDatabase& assets);
} // namespace Vorn::MeshScene
