#pragma once
// The root of one pack's layout in the menu: the pack's key and place, and
// its object slots in slot order (slot j shows the object whose ObjectNumber
// is j). SceneObjects are the slots' root objects, grown and shrunk as the
// pack comes into and out of view; SceneObjectsTransforms names the same
// objects (a transform is its object here); SceneObjectsSlots the slot
// component of each. The three lists have equal length, filled when the
// layout is built.
#include "engine/scene/Component.h"

#include <string>
#include <vector>

namespace eng {
class GameObject;
}

namespace Vorn::Menu {

class Menu_ObjectSlot;
class SO_ObjectPack;

class Menu_ObjectPack final : public eng::Component {
public:
    SO_ObjectPack* Pack = nullptr; // the authored pack this layout shows
    std::string PackName;
    std::string PackSKU;
    int PackNumber = 0;
    std::vector<eng::Ref<eng::GameObject>> SceneObjects;
    std::vector<eng::Ref<eng::GameObject>> SceneObjectsTransforms;
    std::vector<eng::Ref<Menu_ObjectSlot>> SceneObjectsSlots;
};

} // namespace Vorn::Menu
