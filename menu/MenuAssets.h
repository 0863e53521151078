#pragma once
namespace eng {
class AssetDatabase;
}

namespace Vorn::Menu {
// Registers the menu's asset kinds: objects, packs, the catalogue, the scene starter and the
// puzzle-scene and tutorial settings.
void RegisterMenuAssetTypes(eng::AssetDatabase& assets);
} // namespace Vorn::Menu
