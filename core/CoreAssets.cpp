/*
 * Makes SO_Input available to asset files under the type name "SO_Input".
 */
#include "core/CoreAssets.h"

#include "core/SO_Input.h"
#include "engine/assets/AssetDatabase.h"

namespace Vorn::Core {
void RegisterCoreAssetTypes(eng::AssetDatabase& database) { database.RegisterType<SO_Input>("SO_Input"); }
} // namespace Vorn::Core
