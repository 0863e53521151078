#pragma once
// Builds the menu's catalogue when the menu starts: clones every pack layout
// but the built-in "Starter Pack" (which the scene holds itself) under
// _objectsOffset, collects and sorts the packs, lists their objects, gives
// every slot its state from the saved progress and every object its place in
// the whole list, then starts the menu's animation and the two arrows.
//
// Slot states, with c the pack's saved current puzzle: slots before c are
// Complete, slot c is NextModel, later ones Locked (a finished pack: all
// Complete).
#include "engine/scene/Component.h"

#include <string>
#include <vector>

class IntVariable;
namespace eng {
class GameObject;
}

namespace Vorn::Menu {

class Menu_NavigationAnimator;
class Menu_NavigationButtons;
class SO_AllPacksAvailable;

struct PackLayoutEntry {
    std::string PackSKU;
    eng::Ref<eng::GameObject> MenuLayout; // a template carrying a Menu_ObjectPack at its root
};

class Menu_ObjectPacksHandler final : public eng::Component {
public:
    std::vector<PackLayoutEntry> _packLayouts;
    eng::Ref<Menu_NavigationAnimator> _animator;
    SO_AllPacksAvailable* _allPacks = nullptr;
    eng::Ref<Menu_NavigationButtons> _navigationArrowL;
    eng::Ref<Menu_NavigationButtons> _navigationArrowR;
    eng::Ref<eng::GameObject> _objectsOffset;
    IntVariable* _currentPack = nullptr; // kept within the packs when the catalogue changes

    void OnStart() override;
    void InstanciateAllPacks();
    void InitializeAllObjects();
    // The catalogue again, after a pack was added: every pack layout of the
    // loaded scenes, shown or hidden, renumbered; the current-pack value is
    // kept within the packs, and the arrows take the new count.
    void OnNewPackLoaded();
};

} // namespace Vorn::Menu
