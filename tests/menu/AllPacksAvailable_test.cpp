// The catalogue of every pack and object, in menu order.
#include "engine/assets/AssetDatabase.h"
#include "menu/SO_AllPacksAvailable.h"
#include "menu/SO_ObjectPack.h"
#include "menu/SO_SceneObject.h"
#include "scenes/SceneAssets.h"
#include "scenes/Scenes.h"
#include "tests/support/PuzzleScene.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Vorn::Menu::SO_AllPacksAvailable;
using Vorn::Menu::SO_ObjectPack;
using Vorn::Menu::SO_SceneObject;

// Turns pointers into names so that a failed comparison prints something readable. Entries must
// not be null.
std::vector<std::string> Names(const std::vector<SO_SceneObject*>& objects) {
    std::vector<std::string> out;
    for (const SO_SceneObject* o : objects) out.push_back(o->Name());
    return out;
}

// Packs b and "empty" have number 0 and a has number 1, so b's four objects take places 0 to 3 and
// a's three take 4 to 6.
TEST(AllPacksAvailable, PacksByNumberThenObjectsInSlotOrderEachNumberedByItsPlace) {
    eng::AssetDatabase assets;
    scenes::RegisterAssetTypes(assets);
    // Returns the address of the object held by the database, so a pack can refer to it in its
    // slots.
    auto object = [&](const std::string& name, int number) {
        return &assets.Create<SO_SceneObject>(name, [&](SO_SceneObject& o) { o.ObjectNumber = number; });
    };
    auto pack = [&](const std::string& name, int number, std::vector<SO_SceneObject*> objects) {
        assets.Create<SO_ObjectPack>(name, [&](SO_ObjectPack& p) {
            p.PackNumber = number;
            p.SceneObjects = std::move(objects);
        });
    };
    // Named so that the database's own order is not the menu's.
    pack("a", 1, {object("a0", 0), object("a1", 1), object("a2", 2)});
    pack("b", 0, {object("b0", 0), object("b1", 1), object("b2", 2), object("b3", 3)});
    pack("empty", 0, {}); // no slots: a place among the packs, none among the objects
    auto& catalogue = assets.Create<SO_AllPacksAvailable>("catalogue");
    catalogue.Initialize(assets);

    ASSERT_EQ(catalogue.AllPacksLoaded.size(), 3u);
    // Only the last pack is pinned down: b and "empty" share number 0, and their order between
    // themselves is left open.
    EXPECT_EQ(catalogue.AllPacksLoaded.back()->Name(), "a");
    EXPECT_EQ(Names(catalogue.AllSceneObjects), (std::vector<std::string>{"b0", "b1", "b2", "b3", "a0", "a1", "a2"}));
    for (std::size_t i = 0; i < catalogue.AllSceneObjects.size(); ++i)
        EXPECT_EQ(catalogue.AllSceneObjects[i]->ObjectNumberInListOfAllLoaded, static_cast<int>(i));

    // Rebuilt from scratch: a second build neither repeats nor renumbers.
    catalogue.Initialize(assets);
    EXPECT_EQ(catalogue.AllSceneObjects.size(), 7u);
    // Place 4 is a0, the first object after b's four. Appending to the old list would give 14
    // objects.
    EXPECT_EQ(catalogue.AllSceneObjects[4]->ObjectNumberInListOfAllLoaded, 4);
}

TEST(AllPacksAvailable, TheAuthoredCatalogueStartsWithTheStarterPack) {
    eng::AssetDatabase assets;
    scenes::RegisterAssetTypes(assets);
    assets.LoadDirectory(testing_support::AssetDirectory());
    SO_AllPacksAvailable* catalogue = scenes::Find(assets, scenes::asset::AllPacksAvailable);
    ASSERT_NE(catalogue, nullptr);
    EXPECT_TRUE(catalogue->AllSceneObjects.empty()); // nothing authored: built at run time
    catalogue->Initialize(assets);

    // Fatal, as is the check on the objects below, because front() on an empty vector is
    // undefined.
    ASSERT_GE(catalogue->AllPacksLoaded.size(), 2u);
    EXPECT_EQ(catalogue->AllPacksLoaded.front()->PackSKU, "Starter Pack");
    ASSERT_FALSE(catalogue->AllSceneObjects.empty());
    EXPECT_EQ(catalogue->AllSceneObjects.front()->Name(), "object_gem");
    // Runs on across packs while `slot` starts over in each. After a first pack of four, slot 0 of
    // the second is place 4.
    std::size_t place = 0;
    for (const SO_ObjectPack* pack : catalogue->AllPacksLoaded) {
        SCOPED_TRACE(pack->Name());
        for (std::size_t slot = 0; slot < pack->SceneObjects.size(); ++slot, ++place) {
            // at() throws if the catalogue is shorter than its packs, where plain indexing would
            // read past the end.
            const SO_SceneObject* o = catalogue->AllSceneObjects.at(place);
            EXPECT_EQ(o, pack->SceneObjects[slot]);
            EXPECT_EQ(o->ObjectNumber, static_cast<int>(slot)) << o->Name();
            EXPECT_EQ(o->ObjectNumberInListOfAllLoaded, static_cast<int>(place)) << o->Name();
            EXPECT_EQ(o->PackSKU, pack->PackSKU) << o->Name();
        }
    }
    // Together these two counts catch leftovers: entries beyond the packs' slots, and objects in
    // the database that the catalogue does not hold.
    EXPECT_EQ(place, catalogue->AllSceneObjects.size());
    EXPECT_EQ(catalogue->AllSceneObjects.size(), assets.FindAll<SO_SceneObject>().size());
}

} // namespace
