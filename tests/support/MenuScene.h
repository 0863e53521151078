#pragma once
// The real menu ("MainMenu", as the game builds it from the repository's
// authored assets) in a headless test world with an in-memory store, every
// scene of the game registered, and helpers that point a hand at a target and
// press its trigger through the scripted controllers, as a player would.
#include "core/Core_SaveData.h"
#include "core/SO_Input.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/scene/GameObject.h"
#include "engine/storage/KeyValueStore.h"
#include "menu/Menu_ObjectPack.h"
#include "menu/Menu_ObjectSlot.h"
#include "menu/SO_AllPacksAvailable.h"
#include "scenes/SceneAssets.h"
#include "scenes/Scenes.h"
#include "tests/support/PuzzleScene.h"
#include "tests/support/TestWorld.h"

#include <glm/gtx/quaternion.hpp>

#include <stdexcept>

namespace testing_support {

struct MenuScene {
    eng::MemoryKeyValueStore store; // outlives the world, which saves on the way out
    eng::AssetDatabase assets;
    TestWorld t;
    Vorn::Core::SO_Input* input = nullptr;
    Vorn::Menu::SO_AllPacksAvailable* all = nullptr;
    Vorn::Menu::SO_SceneStarter* starter = nullptr;
    IntVariable* currentPack = nullptr;

    // `tutorialDone` false leaves the store empty, as on a first run.
    explicit MenuScene(bool tutorialDone = true) {
        eng::SetPersistentStore(&store);
        scenes::RegisterAssetTypes(assets);
        const std::filesystem::path dir = AssetDirectory();
        assets.LoadDirectory(dir);
        input = scenes::Find(assets, scenes::asset::Input);
        all = scenes::Find(assets, scenes::asset::AllPacksAvailable);
        starter = scenes::Find(assets, scenes::asset::SceneStarter);
        currentPack = scenes::Find(assets, scenes::asset::CurrentPack);
        if (!input || !all || !starter || !currentPack)
            throw std::runtime_error("The assets under " + dir.string() + " lack what the menu needs");
        if (tutorialDone) Vorn::Core::Core_SaveData::SetCompletedTutorial(true);
        scenes::RegisterScenes(t.world, assets);
    }
    ~MenuScene() { eng::SetPersistentStore(nullptr); }

    // Loads the menu and plays its first frames: built, started, its volumes placed.
    void Open() {
        t.world.LoadScene("MainMenu");
        t.Frame(3);
    }
    bool Loaded(const char* scene) const { return t.world.FindLoadedScene(scene) != nullptr; }

    Vorn::Menu::Menu_ObjectPack& Pack(int index) const {
        return *all->AllPackLayoutsLoaded.at(static_cast<std::size_t>(index));
    }
    Vorn::Menu::Menu_ObjectSlot& Slot(int pack, int j) const {
        return *Pack(pack).SceneObjectsSlots.at(static_cast<std::size_t>(j));
    }

    // The right hand 0.3 m in front of the eyes, its forward axis at `target`
    // (the rig stands at the origin, so tracking space is world space).
    void PointAt(glm::vec3 target, eng::XrNode hand = eng::XrNode::RightHand) {
        const glm::vec3 from{hand == eng::XrNode::RightHand ? 0.15f : -0.15f, 1.3f, 0.3f};
        t.xr->SetPose(hand, {from, glm::rotation(glm::vec3(0, 0, 1), glm::normalize(target - from))});
    }
    void PointAt(const eng::GameObject& target, eng::XrNode hand = eng::XrNode::RightHand) {
        PointAt(target.Position(), hand);
    }
    void PointAway(eng::XrNode hand = eng::XrNode::RightHand) { PointAt(glm::vec3(0, 5, -3), hand); }
    // Held or let go; the menu sees it two frames later (device, then the input reader).
    void Trigger(bool held, eng::XrNode hand = eng::XrNode::RightHand) {
        t.xr->SetButton(hand, eng::XrButton::Trigger, held);
        t.Frame(2);
    }
    void Press(eng::XrNode hand = eng::XrNode::RightHand) {
        Trigger(true, hand);
        Trigger(false, hand);
    }
};

} // namespace testing_support
