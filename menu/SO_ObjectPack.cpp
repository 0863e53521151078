/*
 * Reads one pack's authored fields and lists all packs in ascending number for the catalogue.
 */
#include "menu/SO_ObjectPack.h"

#include "engine/assets/AssetDatabase.h"
#include "engine/assets/AssetReader.h"
#include "menu/SO_SceneObject.h"

#include <algorithm>

namespace Vorn::Menu {

void SO_ObjectPack::Read(const eng::AssetReader& r) {
    PackName = r.String("PackName", Name());
    PackSKU = r.String("PackSKU");
    if (PackSKU.empty()) r.Error("PackSKU", "a pack needs the key its progress is stored under");
    PackNumber = r.Int("PackNumber");
    SceneObjects = r.AssetArray<SO_SceneObject>("SceneObjects");
}

std::vector<SO_ObjectPack*> PacksInMenuOrder(const eng::AssetDatabase& assets) {
    std::vector<SO_ObjectPack*> packs = assets.FindAll<SO_ObjectPack>();
    // Stable, so packs sharing a number keep the order FindAll gave: numbers 2, 1, 2 put the
    // middle pack first and leave the two 2s as they were.
    std::stable_sort(packs.begin(), packs.end(), [](auto* a, auto* b) { return a->PackNumber < b->PackNumber; });
    return packs;
}

} // namespace Vorn::Menu
