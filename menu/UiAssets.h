#pragma once
namespace eng {
class AssetDatabase;
}

namespace Vorn::UI {
// Registers the interface's asset kinds: the localised texts and the
// credits' list of notices.
void RegisterUiAssetTypes(eng::AssetDatabase& assets);
} // namespace Vorn::UI
