// The puzzle scene's progress bookkeeping, on the real scene and the real
// authored objects, against a store in memory.
#include "blackboard/GameEventListener.h"
#include "blackboard/ValueVariables.h"
#include "core/Core_SaveData.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/mesh/MeshGenerators.h"
#include "engine/storage/KeyValueStore.h"
#include "menu/SO_AllPacksAvailable.h"
#include "menu/SO_SceneObject.h"
#include "menu/SO_SceneStarter.h"
#include "menu/SO_TutorialSettings.h"
#include "scenes/MainScene.h"
#include "scenes/SceneAssets.h"
#include "scenes/Scenes.h"
#include "tests/support/PuzzleScene.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Vorn::Core::Core_SaveData;

// What a response bound before the save handler saw when it answered.
struct Seen {
    int calls = 0;
    bool newMesh = false;
    int tutorialStep = -1;
};

// The "Main" scene on an authored object (or a tutorial run), with a response
// to the puzzle-complete event bound before the scene's own, as the scene's
// flow is.
struct SavingScene {
    eng::MemoryKeyValueStore store;
    eng::AssetDatabase assets;
    testing_support::TestWorld t;
    Vorn::Menu::SO_SceneStarter* starter = nullptr;
    Vorn::Menu::SO_TutorialSettings* tutorial = nullptr;
    BoolVariable* newMesh = nullptr;
    GameEvent* complete = nullptr;
    Seen seen;

    SavingScene(const std::string& object, bool isTutorial) {
        eng::SetPersistentStore(&store);
        scenes::RegisterAssetTypes(assets);
        assets.LoadDirectory(testing_support::AssetDirectory());
        starter = scenes::Find(assets, scenes::asset::SceneStarter);
        tutorial = scenes::Find(assets, scenes::asset::TutorialSettings);
        newMesh = scenes::Find(assets, scenes::asset::HasCompletedNewMesh);
        complete = scenes::Find(assets, scenes::asset::CompletePuzzle);
        if (!starter || !tutorial || !newMesh || !complete) throw std::runtime_error("puzzle assets missing");
        starter->IsTutorial = isTutorial;
        starter->SceneObject = assets.Find<Vorn::Menu::SO_SceneObject>(object);
        t.world.RegisterScene("Main", [this](eng::Scene& s) {
            s.CreateObject("Flow").Add<GameEventListener>([this](GameEventListener& l) {
                l.Event = complete;
                l.Response = {[this] {
                    ++seen.calls;
                    seen.newMesh = newMesh->RuntimeValue;
                    seen.tutorialStep = tutorial->CurrentTutorialStep;
                }};
            });
            scenes::BuildMainScene(s, assets);
        });
        newMesh->RuntimeValue = true; // as a former completion of the run left it
        t.world.LoadScene("Main");
        t.Frame();
    }
    ~SavingScene() { eng::SetPersistentStore(nullptr); }

    void Complete() {
        complete->Raise();
        t.Frame();
    }
};

TEST(SaveHandler, ACompletionAdvancesThePackOnlyForItsNextObject) {
    struct Case {
        const char* name;
        int storedBefore; // the Starter Pack's current puzzle before gem (object 0) is solved
        int storedAfter;
        bool newMesh;
    };
    const Case cases[] = {
        {"the pack's next object", 0, 1, true},
        {"an object solved before", 3, 3, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SavingScene s("object_gem", false);
        Core_SaveData::SetCurrentPuzzle("Starter Pack", c.storedBefore);
        Core_SaveData::SetTotalNumberCompletedObjects(4);
        EXPECT_FALSE(s.newMesh->RuntimeValue); // cleared when the scene starts

        s.Complete();
        EXPECT_EQ(Core_SaveData::GetCurrentPuzzleInPack("Starter Pack"), c.storedAfter);
        EXPECT_EQ(Core_SaveData::GetTutalNumberCompletedObjects(), 5);
        EXPECT_EQ(s.newMesh->RuntimeValue, c.newMesh);
        // The flow, bound before the save handler, answers after it.
        EXPECT_EQ(s.seen.calls, 1);
        EXPECT_EQ(s.seen.newMesh, c.newMesh);
    }
}

TEST(SaveHandler, APackWithNoStoredProgressStandsAtItsFirstObject) {
    SavingScene s("object_gem", false);
    s.Complete();
    EXPECT_EQ(Core_SaveData::GetCurrentPuzzleInPack("Starter Pack"), 1);
    EXPECT_EQ(Core_SaveData::GetTutalNumberCompletedObjects(), 1);
    s.Complete(); // the same object again: a repeat
    EXPECT_EQ(Core_SaveData::GetCurrentPuzzleInPack("Starter Pack"), 1);
    EXPECT_EQ(Core_SaveData::GetTutalNumberCompletedObjects(), 2);
}

TEST(SaveHandler, TheTutorialStepsThroughItsShapesAndCompletesOnTheLast) {
    SavingScene s("object_gem", true);
    const int shapes = static_cast<int>(s.tutorial->TutorialMeshes.size());
    ASSERT_EQ(shapes, 6);
    ASSERT_EQ(s.tutorial->CurrentTutorialStep, 0);
    for (int shape = 1; shape <= shapes; ++shape) {
        SCOPED_TRACE(shape);
        EXPECT_FALSE(Core_SaveData::GetCompletedTutorial());
        s.complete->Raise();
        EXPECT_EQ(s.tutorial->CurrentTutorialStep, shape);
        // The flow reads the step already advanced: after the sixth shape it
        // sees the tutorial at its end and returns to the menu.
        EXPECT_EQ(s.seen.tutorialStep, shape);
    }
    EXPECT_TRUE(Core_SaveData::GetCompletedTutorial());
    EXPECT_EQ(Core_SaveData::GetCurrentPuzzleInPack("Starter Pack"), 0);
    EXPECT_EQ(Core_SaveData::GetTutalNumberCompletedObjects(), 0);
    EXPECT_FALSE(s.newMesh->RuntimeValue);
}

TEST(SaveHandler, AModelFromAFileCountsButMovesNoPack) {
    eng::MemoryKeyValueStore store;
    eng::SetPersistentStore(&store);
    {
        testing_support::PuzzleScene s(eng::MakeClosedMesh(12, 1));
        scenes::Find(s.assets, scenes::asset::CompletePuzzle)->Raise();
        EXPECT_EQ(Core_SaveData::GetTutalNumberCompletedObjects(), 1);
        EXPECT_FALSE(store.HasKey(""));
    }
    eng::SetPersistentStore(nullptr);
}

} // namespace
