#pragma once
namespace eng {
class AssetDatabase;
}

namespace Vorn::Core {
// Registers the asset kinds of the core services (SO_Input).
void RegisterCoreAssetTypes(eng::AssetDatabase& database);
} // namespace Vorn::Core
