/*
 * Builds the ordered lists of packs and objects that the menu and the puzzle scenes share. Packs
 * come either from the asset database or from the layouts in the loaded scenes, and the object
 * list is then derived from the packs. GetAllSceneObjects therefore has to follow each new sort,
 * or the objects keep places from the old order.
 */
#include "menu/SO_AllPacksAvailable.h"

#include "engine/assets/AssetDatabase.h"
#include "engine/base/Log.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "menu/Menu_ObjectPack.h"

#include "menu/SO_ObjectPack.h"
#include "menu/SO_SceneObject.h"
#include <algorithm>

namespace Vorn::Menu {

void SO_AllPacksAvailable::Read(const eng::AssetReader&) {
    // Nothing is authored: both lists are built at run time.
    AllPacksLoaded.clear();
    AllSceneObjects.clear();
}

void SO_AllPacksAvailable::GetAndSortAllPacks(const eng::AssetDatabase& assets) {
    AllPacksLoaded = PacksInMenuOrder(assets);
    // Packs taken from the database have no layouts, and old entries would no longer match
    // AllPacksLoaded index for index.
    AllPackLayoutsLoaded.clear();
}

void SO_AllPacksAvailable::GetAndSortAllPacks(const eng::World& world) {
    std::vector<Menu_ObjectPack*> layouts;
    for (const eng::Scene* scene : world.LoadedScenes())
        for (const auto& root : scene->Roots())
            for (Menu_ObjectPack* layout : root->GetAllInChildren<Menu_ObjectPack>(true)) {
                // Templates are patterns rather than shown packs, and an object waiting to be
                // destroyed can still be found in its scene.
                if (layout->Owner().IsTemplate() || layout->Owner().IsDestroyPending()) continue;
                if (!layout->Pack) {
                    eng::Log::Error("Pack layout " + layout->Owner().Name() + " shows no pack; it is left out");
                    continue;
                }
                layouts.push_back(layout);
            }
    // Pack numbers 3, 1, 1 become 1, 1, 3, with the two equal ones in the order they were found.
    std::stable_sort(layouts.begin(), layouts.end(),
                     [](const Menu_ObjectPack* a, const Menu_ObjectPack* b) { return a->PackNumber < b->PackNumber; });
    AllPacksLoaded.clear();
    AllPackLayoutsLoaded.clear();
    // Both lists are filled in the same pass, which keeps layout i and pack i together.
    for (Menu_ObjectPack* layout : layouts) {
        AllPacksLoaded.push_back(layout->Pack);
        AllPackLayoutsLoaded.emplace_back(layout);
    }
}

void SO_AllPacksAvailable::GetAllSceneObjects() {
    AllSceneObjects.clear();
    for (const SO_ObjectPack* pack : AllPacksLoaded) {
        if (!pack) continue;
        int slot = 0;
        for (SO_SceneObject* object : pack->SceneObjects) {
            if (!object) continue; // the pack has logged the name that resolved to nothing
            // Slots count only objects that resolved: if the second of three is null, the third is
            // slot 1.
            if (object->ObjectNumber != slot)
                eng::Log::Warning("Object " + object->Name() + " is slot " + std::to_string(slot) + " of pack " +
                                  pack->Name() + " but has ObjectNumber " + std::to_string(object->ObjectNumber));
            // The size before the push is the object's index: after a pack of five objects, the
            // next pack's first gets 5.
            object->ObjectNumberInListOfAllLoaded = static_cast<int>(AllSceneObjects.size());
            AllSceneObjects.push_back(object);
            ++slot;
        }
    }
}

void SO_AllPacksAvailable::Initialize(const eng::AssetDatabase& assets) {
    GetAndSortAllPacks(assets);
    GetAllSceneObjects();
}

} // namespace Vorn::Menu
