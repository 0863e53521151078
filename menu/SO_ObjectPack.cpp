#include "menu/SO_ObjectPack.h"

#include "engine/assets/AssetReader.h"
#include "menu/SO_SceneObject.h"

namespace Vorn::Menu {

void SO_ObjectPack::Read(const eng::AssetReader& r) {
    PackName = r.String("PackName", Name());
    PackSKU = r.String("PackSKU");
    if (PackSKU.empty()) r.Error("PackSKU", "a pack needs the key its progress is stored under");
    PackNumber = r.Int("PackNumber");
    SceneObjects = r.AssetArray<SO_SceneObject>("SceneObjects");
}

} // namespace Vorn::Menu
