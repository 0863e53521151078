#pragma once
// The catalogue of every pack and every puzzle object, in the order the menu
// shows them. Built when the menu starts (or, while there is no menu, when the
// first puzzle scene of the run needs it) and kept for the rest of the run:
// the puzzle scene moves on to the next object through AllSceneObjects.
#include "engine/assets/DataAsset.h"
#include "engine/scene/Object.h"

#include <vector>

namespace eng {
class AssetDatabase;
class World;
} // namespace eng

namespace Vorn::Menu {

class Menu_ObjectPack;
class SO_ObjectPack;
class SO_SceneObject;

class SO_AllPacksAvailable final : public eng::DataAsset {
public:
    std::vector<SO_ObjectPack*> AllPacksLoaded;   // ascending PackNumber; the place is the pack index
    std::vector<SO_SceneObject*> AllSceneObjects; // packs in AllPacksLoaded order, each in slot order
    // While the menu is built: its pack layouts, index for index with
    // AllPacksLoaded (layout i shows pack i). Empty until a menu is built;
    // the entries test empty once the menu scene is gone.
    std::vector<eng::Ref<Menu_ObjectPack>> AllPackLayoutsLoaded;

    // Every pack of the database, sorted by PackNumber (no layouts).
    void GetAndSortAllPacks(const eng::AssetDatabase& assets);
    // Every pack layout of the loaded scenes, shown or hidden (a pack the menu
    // has hidden is still a pack), sorted by PackNumber (ties keep the scene
    // order); AllPacksLoaded becomes their packs. A layout without a pack is
    // logged and left out.
    void GetAndSortAllPacks(const eng::World& world);
    // Rebuilds AllSceneObjects from AllPacksLoaded and gives every object its
    // place in it (ObjectNumberInListOfAllLoaded). An object whose authored
    // ObjectNumber is not its slot is logged and keeps its authored number.
    void GetAllSceneObjects();
    void Initialize(const eng::AssetDatabase& assets);

    void Read(const eng::AssetReader& reader) override;
};

} // namespace Vorn::Menu
