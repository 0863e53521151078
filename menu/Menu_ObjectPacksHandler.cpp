/*
 * Turns the authored pack templates into the live menu. Start-up runs one way: the layouts are
 * cloned, _allPacks collects and numbers them, the slots take their states from the saved
 * progress, and only then do the animator and the arrows start. The sorted lists live in
 * _allPacks, so a pack added later needs them rebuilt before the page index and the arrows are
 * brought into line.
 */
#include "menu/Menu_ObjectPacksHandler.h"

#include "blackboard/ValueVariables.h"
#include "core/Core_SaveData.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "menu/Menu_NavigationAnimator.h"
#include "menu/Menu_NavigationButtons.h"
#include "menu/Menu_ObjectPack.h"
#include "menu/Menu_ObjectSlot.h"
#include "menu/SO_AllPacksAvailable.h"
#include "menu/SO_SceneObject.h"

#include <algorithm>

namespace Vorn::Menu {
namespace {
constexpr const char* kBuiltInPack = "Starter Pack";
} // namespace

void Menu_ObjectPacksHandler::OnStart() {
    // Cloning comes first because _allPacks finds packs by searching the loaded scenes; a layout
    // cloned after that search would be missing from the lists and its slots would get no state.
    InstanciateAllPacks();
    if (_allPacks) {
        _allPacks->GetAndSortAllPacks(GetWorld());
        _allPacks->GetAllSceneObjects();
    }
    InitializeAllObjects();
    if (_animator) _animator->StartSceneAnimation();
    if (_navigationArrowL) _navigationArrowL->Initialize();
    if (_navigationArrowR) _navigationArrowR->Initialize();
}

void Menu_ObjectPacksHandler::InstanciateAllPacks() {
    for (const PackLayoutEntry& entry : _packLayouts) {
        if (entry.PackSKU == kBuiltInPack || !entry.MenuLayout) continue;
        eng::GameObject& clone = GetWorld().Clone(*entry.MenuLayout, _objectsOffset.get(), &Owner().GetScene());
        clone.SetLocalPosition(glm::vec3(0));
        clone.SetLocalRotation(glm::quat(1, 0, 0, 0));
    }
}

void Menu_ObjectPacksHandler::InitializeAllObjects() {
    if (!_allPacks) return;
    int s = 0;
    for (const eng::Ref<Menu_ObjectPack>& ref : _allPacks->AllPackLayoutsLoaded) {
        Menu_ObjectPack* pack = ref.get();
        if (!pack) continue;
        const int c = Vorn::Core::Core_SaveData::GetCurrentPuzzleInPack(pack->PackSKU);
        const auto& slots = pack->SceneObjectsSlots;
        for (int j = 0; j < static_cast<int>(slots.size()); ++j) {
            Menu_ObjectSlot* slot = slots[static_cast<std::size_t>(j)].get();
            if (!slot) continue;
            // With c = 2 and four slots, slots 0 and 1 become Complete, slot 2 NextModel and slot
            // 3 Locked.
            slot->Initialize(j < c ? SlotState::Complete : j == c ? SlotState::NextModel : SlotState::Locked);
            if (slot->SceneObject) slot->SceneObject->ObjectNumberInListOfAllLoaded = s + j;
        }
        // Empty slots count too: after a first pack of five slots the next one starts at 5, so its
        // slot 2 gives its object 7.
        s += static_cast<int>(slots.size());
    }
}

void Menu_ObjectPacksHandler::OnNewPackLoaded() {
    if (!_allPacks) return;
    _allPacks->GetAndSortAllPacks(GetWorld());
    _allPacks->GetAllSceneObjects(); // numbers every object by its place again
    const int packs = static_cast<int>(_allPacks->AllPacksLoaded.size());
    // The inner max keeps the upper bound at 0 when there are no packs, since std::clamp needs a
    // high bound no lower than the low one.
    if (_currentPack) _currentPack->RuntimeValue = std::clamp(_currentPack->RuntimeValue, 0, std::max(packs - 1, 0));
    if (_navigationArrowL) _navigationArrowL->Initialize();
    if (_navigationArrowR) _navigationArrowR->Initialize();
}

} // namespace Vorn::Menu
