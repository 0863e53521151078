// The menu of packs as a player meets it: slots from saved progress, pointing
// and pressing through the scripted controllers, paging, celebrations and
// the hand-over to the puzzle scene.
#include "core/Core_SaveData.h"
#include "engine/audio/AudioSource.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Tween.h"
#include "menu/Menu_ArrowAnimator.h"
#include "menu/Menu_NavigationAnimator.h"
#include "menu/Menu_NavigationButtons.h"
#include "menu/Menu_ObjectPacksHandler.h"
#include "menu/Menu_RotateTransform.h"
#include "menu/Menu_StartSceneAnimation.h"
#include "menu/SO_ObjectPack.h"
#include "menu/SO_SceneObject.h"
#include "menu/SO_SlotSettings.h"
#include "sound/SO_UiSounds.h"
#include "tests/support/MenuScene.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using testing_support::MenuScene;
using Vorn::Core::Core_SaveData;
using Vorn::Menu::Menu_ObjectSlot;
using Vorn::Menu::SlotState;

constexpr const char* kStarter = "Starter Pack";
constexpr const char* kExplorer = "Explorer Pack";

float Scale(const Menu_ObjectSlot& slot) { return slot.Owner().LocalScale().x; }

// Celebration effects cloned under a slot.
int Celebrations(const Menu_ObjectSlot& slot) {
    int n = 0;
    for (const auto& child : slot.Owner().Children()) n += child->Name() == "Celebration";
    return n;
}

// Sources on the slot playing a cheer.
int Cheers(const Menu_ObjectSlot& slot, const Vorn::Sound::SO_UiSounds& sounds) {
    int n = 0;
    for (const eng::AudioSource* s : slot.Owner().GetAllInChildren<eng::AudioSource>())
        n += std::count(sounds.CheerFeedback.begin(), sounds.CheerFeedback.end(), s->clip) > 0;
    return n;
}

eng::GameObject* Arrow(const MenuScene& m, const char* name) {
    for (eng::Scene* s : m.t.world.LoadedScenes())
        for (const auto& root : s->Roots())
            if (root->Name() == name) return root.get();
    return nullptr;
}

TEST(Menu, SlotsShowCompleteNextOrLockedFromThePacksSavedProgress) {
    struct Case {
        int current;
    } cases[] = {{0}, {2}, {13}};
    for (const Case& c : cases) {
        MenuScene m;
        Core_SaveData::SetCurrentPuzzle(kStarter, c.current);
        m.Open();
        ASSERT_EQ(m.all->AllPackLayoutsLoaded.size(), 2u);
        const auto& pack = m.Pack(0);
        ASSERT_EQ(pack.PackSKU, kStarter);
        ASSERT_EQ(pack.SceneObjectsSlots.size(), 13u);
        const auto* settings = scenes::Find(m.assets, scenes::asset::SlotSettings);
        for (int j = 0; j < 13; ++j) {
            const Menu_ObjectSlot& slot = m.Slot(0, j);
            const SlotState expected = j < c.current    ? SlotState::Complete
                                       : j == c.current ? SlotState::NextModel
                                                        : SlotState::Locked;
            EXPECT_EQ(slot._slotState, expected) << "progress " << c.current << " slot " << j;
            const auto* sphere = slot.Owner().Get<eng::MeshRenderer>();
            if (expected == SlotState::Locked) {
                EXPECT_FALSE(slot._menuObjectModel);
                EXPECT_EQ(sphere->material, settings->LockedSphereMaterial);
                EXPECT_FLOAT_EQ(Scale(slot), 0.2f);
            } else {
                ASSERT_TRUE(slot._menuObjectModel);
                const auto* model = slot._menuObjectModel->GetInChildren<eng::MeshRenderer>(true);
                ASSERT_NE(model, nullptr);
                if (expected == SlotState::NextModel) {
                    EXPECT_EQ(sphere->material, settings->IncognitoSphereMaterial);
                    EXPECT_FLOAT_EQ(slot._menuObjectModel->LocalScale().x, 0.31f);
                    EXPECT_EQ(model->material->GetColor("_MatColor"), slot.SceneObject->MeshColor);
                } else {
                    EXPECT_EQ(model->material->Color(), slot.SceneObject->MeshColor);
                }
            }
        }
        // Every object has its place in the whole list, the Explorer Pack's after the Starter Pack's.
        ASSERT_EQ(m.all->AllSceneObjects.size(), 27u);
        for (std::size_t i = 0; i < m.all->AllSceneObjects.size(); ++i)
            EXPECT_EQ(m.all->AllSceneObjects[i]->ObjectNumberInListOfAllLoaded, int(i));
        EXPECT_EQ(m.Slot(1, 0).SceneObject->ObjectNumberInListOfAllLoaded, 13);
        // Only the current pack is shown, and its objects grow in.
        EXPECT_TRUE(m.Pack(0).Owner().ActiveSelf());
        EXPECT_FALSE(m.Pack(1).Owner().ActiveSelf());
        m.t.Seconds(2.5);
        EXPECT_NEAR(m.Pack(0).SceneObjects[0]->LocalScale().x, 1.0f, 1e-4f);
    }
}

TEST(Menu, ChoosingTheNextSlotLoadsItsPuzzleAfterTheStartingTimeAndALockedOnePulsesAWarning) {
    MenuScene m;
    Core_SaveData::SetCurrentPuzzle(kStarter, 1);
    m.starter->IsTutorial = true; // left from a tutorial run
    m.Open();
    m.t.Seconds(2.5); // grown in

    // A locked slot: a warning pulse (0.19 to 0.21 in 0.4 s) and two warning buzzes; nothing starts.
    Menu_ObjectSlot& locked = m.Slot(0, 5);
    m.PointAt(locked.Owner());
    m.t.Frame(3);
    EXPECT_TRUE(locked._isExpanded);
    m.t.xr->ClearImpulses();
    m.Trigger(true);
    EXPECT_NEAR(Scale(locked), 0.19f, 0.01f);
    m.t.Seconds(0.5);
    EXPECT_NEAR(Scale(locked), 0.21f, 1e-4f);
    const auto impulses = m.t.xr->Impulses();
    ASSERT_EQ(impulses.size(), 2u);
    EXPECT_FLOAT_EQ(impulses[0].amplitude, 0.9f);
    EXPECT_FLOAT_EQ(impulses[1].amplitude, 1.0f);
    m.Trigger(false);
    EXPECT_TRUE(m.input->InputEnabled);
    m.t.Seconds(3.5);
    EXPECT_FALSE(m.Loaded("Main"));

    // The next slot: its object is chosen, input goes off, "Main" loads MenuSceneStartingTime later.
    Menu_ObjectSlot& next = m.Slot(0, 1);
    Vorn::Menu::SO_SceneObject* chosen = next.SceneObject;
    m.PointAt(next.Owner());
    m.t.Frame(3);
    m.Trigger(true); // the press lands on the second of these frames
    EXPECT_EQ(m.starter->SceneObject, chosen);
    EXPECT_FALSE(m.input->InputEnabled);
    m.t.Seconds(m.starter->MenuSceneStartingTime - 0.1);
    EXPECT_TRUE(m.Loaded("MainMenu"));
    EXPECT_FALSE(m.Loaded("Main"));
    m.t.Seconds(0.15);
    EXPECT_TRUE(m.Loaded("Main"));
    EXPECT_FALSE(m.starter->IsTutorial);
    EXPECT_EQ(m.starter->SceneObject, chosen);
}

TEST(Menu, ATriggerAlreadyHeldChoosesNothingUntilItIsPressedAgain) {
    struct Case {
        const char* name;
        bool handMenu; // held while the hand menu was open, then the menu closes
    } cases[] = {{"swept onto the slot", false}, {"held as the hand menu closes", true}};
    for (const Case& c : cases) {
        MenuScene m;
        m.Open();
        m.t.Seconds(2.5);
        Menu_ObjectSlot& next = m.Slot(0, 0);
        if (c.handMenu) {
            m.input->IsMenuOpen = true;
            m.PointAt(next.Owner());
        } else {
            m.PointAway();
        }
        m.Trigger(true);
        m.t.Frame(3);
        m.input->IsMenuOpen = false;
        m.PointAt(next.Owner());
        m.t.Frame(5);
        EXPECT_TRUE(next._isExpanded) << c.name;
        EXPECT_TRUE(m.input->InputEnabled) << c.name << ": a held trigger chose the slot";
        EXPECT_EQ(m.starter->SceneObject, nullptr) << c.name;
        m.Trigger(false);
        m.Trigger(true);
        EXPECT_FALSE(m.input->InputEnabled) << c.name << ": a fresh press did not choose";
        EXPECT_EQ(m.starter->SceneObject, next.SceneObject) << c.name;
    }
}

TEST(Menu, WhileTheHandMenuIsOpenNoRayShowsAndNothingIsSelected) {
    MenuScene m;
    m.Open();
    m.t.Seconds(2.5);
    m.input->IsMenuOpen = true;
    m.PointAt(m.Slot(0, 0).Owner());
    m.t.Frame(4);
    EXPECT_FALSE(m.Slot(0, 0)._isExpanded);
    for (const auto* line : m.t.world.FindObjectsOfType<eng::LineRenderer>()) EXPECT_FALSE(line->visible);
}

TEST(Menu, SolvedObjectsSinceTheLastVisitAreCelebratedOnceWithOneCheer) {
    struct Case {
        int lastVisit, current;
        int celebrated; // slots with an effect, from lastVisit on
        int cheerAt;    // slot with the cheer; -1: none
    } cases[] = {
        {1, 3, 2, 2},    // objects 1 and 2, one cheer for object 2
        {0, 99, 13, -1}, // a count past the pack's slots celebrates only the slots there are
        {-4, 1, 1, 0},   // a damaged last visit starts from the first slot
    };
    for (const Case& c : cases) {
        MenuScene m;
        Core_SaveData::SetCurrentPuzzle(kStarter, c.current);
        Core_SaveData::SetLastMenuVisit(kStarter, c.lastVisit);
        m.Open();
        m.t.Seconds(0.3);
        const auto* sounds = scenes::Find(m.assets, scenes::asset::UiSounds);
        int celebrated = 0, cheers = 0;
        for (int j = 0; j < 13; ++j) {
            celebrated += Celebrations(m.Slot(0, j));
            const int cheer = Cheers(m.Slot(0, j), *sounds);
            cheers += cheer;
            if (cheer) {
                EXPECT_EQ(j, c.cheerAt);
            }
        }
        EXPECT_EQ(celebrated, c.celebrated) << c.lastVisit << " -> " << c.current;
        EXPECT_EQ(cheers, c.cheerAt >= 0 ? 1 : 0);
        EXPECT_EQ(Core_SaveData::GetLastMenuVisitInPack(kStarter), c.current);

        // Reopening the menu celebrates nothing.
        m.t.world.LoadScene("MainMenu");
        m.t.Frame(3);
        m.t.Seconds(0.3);
        for (int j = 0; j < 13; ++j) EXPECT_EQ(Celebrations(m.Slot(0, j)), 0);
    }
}

TEST(Menu, ArrowsGreyAtTheEndsAndTheShownPackIsKeptAcrossARoundTripToThePuzzle) {
    MenuScene m;
    m.Open();
    m.t.Seconds(2.5);
    eng::GameObject* previous = Arrow(m, "Arrow previous");
    eng::GameObject* next = Arrow(m, "Arrow next");
    ASSERT_TRUE(previous && next);
    auto look = [](eng::GameObject* arrow) {
        const auto* a = arrow->Get<Vorn::Menu::Menu_ArrowAnimator>();
        return std::pair{a->_bubbleRenderer->material->GetFloat("_Alpha"),
                         a->_arrowRenderer->material->GetColor("_BaseColor")};
    };
    const glm::vec4 white{1}, grey{0.5f, 0.5f, 0.5f, 1};
    EXPECT_EQ(look(previous), std::pair(0.15f, grey));
    EXPECT_EQ(look(next), std::pair(0.6f, white));

    m.PointAt(*next);
    m.t.Frame(3);
    m.Press();
    EXPECT_EQ(m.currentPack->RuntimeValue, 1);
    m.t.Seconds(0.25);
    EXPECT_FALSE(m.Pack(0).Owner().ActiveSelf());
    EXPECT_TRUE(m.Pack(1).Owner().ActiveSelf());
    EXPECT_EQ(m.Pack(1).PackSKU, kExplorer);
    EXPECT_EQ(look(previous), std::pair(0.6f, white));
    EXPECT_EQ(look(next), std::pair(0.15f, grey));
    // A press on the greyed arrow changes nothing.
    m.t.Frame(2);
    m.Press();
    EXPECT_EQ(m.currentPack->RuntimeValue, 1);

    // Choose the Explorer Pack's next object, play to the puzzle, come back: still the Explorer Pack.
    m.t.Seconds(2.5);
    m.PointAt(m.Slot(1, 0).Owner());
    m.t.Frame(3);
    m.Press();
    m.t.Seconds(m.starter->MenuSceneStartingTime + 0.1);
    ASSERT_TRUE(m.Loaded("Main"));
    m.t.world.LoadScene("MainMenu");
    m.t.Frame(3);
    EXPECT_EQ(m.currentPack->RuntimeValue, 1);
    EXPECT_TRUE(m.Pack(1).Owner().ActiveSelf());
    EXPECT_FALSE(m.Pack(0).Owner().ActiveSelf());
}

TEST(Menu, ANewPackLoadedKeepsEveryPackRenumbersAndKeepsTheShownIndexInRange) {
    MenuScene m;
    m.Open();
    // The menu has hidden the Explorer Pack; the catalogue still holds it.
    auto* handler = m.t.world.FindObjectOfType<Vorn::Menu::Menu_ObjectPacksHandler>();
    ASSERT_NE(handler, nullptr);
    m.currentPack->RuntimeValue = 7; // left from a catalogue with more packs
    m.all->AllSceneObjects[20]->ObjectNumberInListOfAllLoaded = -1;
    handler->OnNewPackLoaded();
    ASSERT_EQ(m.all->AllPacksLoaded.size(), 2u);
    EXPECT_EQ(m.all->AllPacksLoaded[1]->PackSKU, kExplorer);
    ASSERT_EQ(m.all->AllSceneObjects.size(), 27u);
    EXPECT_EQ(m.all->AllSceneObjects[20]->ObjectNumberInListOfAllLoaded, 20);
    EXPECT_EQ(m.currentPack->RuntimeValue, 1);
    m.t.Frame(3); // the animator and arrows work on
    EXPECT_EQ(m.t.log.ErrorCount(), 0);
}

TEST(Menu, EnteringTheMenuResetsThePlayersScaleAndTheChoiceAndAFirstRunGoesStraightToTheTutorial) {
    MenuScene m(false);
    auto* playerScale = scenes::Find(m.assets, scenes::asset::PlayerScale);
    playerScale->RuntimeValue = 3;                                                   // left zoomed by the last puzzle
    m.starter->SceneObject = m.assets.FindAll<Vorn::Menu::SO_SceneObject>().front(); // the last choice
    m.Open();
    EXPECT_FLOAT_EQ(playerScale->RuntimeValue, 1.0f);
    // No tutorial scene is registered yet: the request is told once and the
    // menu stays, not a tutorial run.
    EXPECT_FALSE(m.starter->IsTutorial);
    EXPECT_EQ(m.t.log.CountContaining(eng::LogLevel::Warning, "The tutorial is not in this build yet"), 1);
    EXPECT_EQ(m.t.log.ErrorCount(), 0);
    EXPECT_TRUE(m.Loaded("MainMenu"));
    EXPECT_EQ(m.starter->SceneObject, nullptr);
    m.starter->StartTutorial(); // asked again: nothing more said
    m.t.Frame();
    EXPECT_EQ(m.t.log.CountContaining(eng::LogLevel::Warning, "The tutorial is not in this build yet"), 1);
}

TEST(Menu, PointingSwellsASlotAndSpinsItsModelAndPointingAwayRestoresBoth) {
    MenuScene m;
    const auto* settings = scenes::Find(m.assets, scenes::asset::SlotSettings);
    ASSERT_NE(settings, nullptr);
    const float open = settings->UnlockedSphereScale, locked = settings->LockedSphereScale;
    struct Case {
        int slot;
        float rest, swollen;
        bool spins;
        float click; // the selection's pulse on the pointing hand
    } cases[] = {{0, open, open + 0.05f, true, 0.6f},
                 {1, open, open + 0.05f, true, 0.6f},
                 {4, locked, locked + 0.01f, false, 0.3f}};
    Core_SaveData::SetCurrentPuzzle(kStarter, 1); // slot 0 complete, 1 next, 4 locked
    m.Open();
    m.t.Seconds(2.5);
    for (const Case& c : cases) {
        Menu_ObjectSlot& slot = m.Slot(0, c.slot);
        auto* spinner = slot._animation->rotator.get();
        EXPECT_EQ(spinner != nullptr, c.spins) << c.slot;
        const float resting = spinner ? spinner->_normalRotationSpeed : 0.0f;
        m.t.xr->ClearImpulses();
        m.PointAt(slot.Owner());
        m.t.Seconds(0.2);
        EXPECT_NEAR(Scale(slot), c.swollen, 1e-4f) << c.slot;
        ASSERT_EQ(m.t.xr->Impulses().size(), 1u) << c.slot << ": one click however long the ray rests";
        EXPECT_FLOAT_EQ(m.t.xr->Impulses()[0].amplitude, c.click);
        EXPECT_EQ(m.t.xr->Impulses()[0].node, eng::XrNode::RightHand);
        if (spinner) {
            EXPECT_FLOAT_EQ(spinner->_rotationSpeed, 30.0f);
        }
        m.PointAway();
        m.t.Seconds(0.2);
        EXPECT_NEAR(Scale(slot), c.rest, 1e-4f) << c.slot;
        if (spinner) {
            EXPECT_FLOAT_EQ(spinner->_rotationSpeed, resting);
        }
    }
}

TEST(Menu, TwoPagesWithinThePauseShowOnlyTheLastPack) {
    MenuScene m;
    m.Open();
    m.t.Seconds(2.5);
    auto* animator = m.t.world.FindObjectOfType<Vorn::Menu::Menu_NavigationAnimator>();
    ASSERT_NE(animator, nullptr);
    animator->ChangePack(1, 0);
    m.t.Seconds(0.1);
    EXPECT_TRUE(m.Pack(0).Owner().ActiveSelf()); // the first change has not switched yet
    animator->ChangePack(0, 1);
    m.t.Seconds(0.25);
    EXPECT_TRUE(m.Pack(0).Owner().ActiveSelf());
    EXPECT_FALSE(m.Pack(1).Owner().ActiveSelf());
    m.t.Seconds(2.1);
    EXPECT_NEAR(m.Pack(0).SceneObjects[0]->LocalScale().x, 1.0f, 1e-4f); // grown back in
}

} // namespace
