#pragma once
// One pack of puzzle objects as authored data: its key, its place among the
// packs and its objects in slot order (slot j shows the object whose
// ObjectNumber is j). Pack numbers and slots are checked by the content
// check, not at load.
#include "engine/assets/DataAsset.h"

#include <string>
#include <vector>

namespace eng {
class AssetDatabase;
}

namespace Vorn::Menu {

class SO_SceneObject;

class SO_ObjectPack final : public eng::DataAsset {
public:
    std::string PackName;                      // display name; not read by the game's code
    std::string PackSKU;                       // key of the pack's saved progress; equals each object's PackSKU
    int PackNumber = 0;                        // packs are shown in ascending PackNumber
    std::vector<SO_SceneObject*> SceneObjects; // slot order; a name that resolves to no object is logged and left out

    void Read(const eng::AssetReader& reader) override;
};

// Every pack of the database in menu order (ascending PackNumber; ties keep
// the database's name order).
std::vector<SO_ObjectPack*> PacksInMenuOrder(const eng::AssetDatabase& assets);

} // namespace Vorn::Menu
