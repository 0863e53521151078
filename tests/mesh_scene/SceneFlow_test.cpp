// What follows a completion in the real "Main" scene, on the real authored
// catalogue, against a store in memory: the portal or the end sequence, then
// the next object, the credits or the menu; and a tutorial run's shapes.
#include "blackboard/GameEventListener.h"
#include "blackboard/ValueVariables.h"
#include "core/Core_SaveData.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/storage/KeyValueStore.h"
#include "menu/SO_AllPacksAvailable.h"
#include "menu/SO_SceneObject.h"
#include "menu/SO_SceneStarter.h"
#include "menu/SO_TutorialSettings.h"
#include "mesh_scene/Mesh_SceneManager.h"
#include "mesh_scene/SO_MeshState.h"
#include "scenes/MainScene.h"
#include "scenes/SceneAssets.h"
#include "scenes/Scenes.h"
#include "tests/support/PuzzleScene.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Vorn::Core::Core_SaveData;
using Vorn::Menu::SO_SceneObject;
using Vorn::MeshScene::Mesh_SceneManager;

// Added to waits that must end past a timer, so that rounding in the summed frame times cannot
// leave the clock one frame short.
constexpr double kHalfFrame = testing_support::kFrame * 0.5;

// "Main" as the game builds it, with the menu and the credits as empty
// scenes; records every scene loaded and when each flow event came.
struct FlowScene {
    // Declared first and so destroyed last: the world and the assets go while the store still
    // exists.
    eng::MemoryKeyValueStore store;
    eng::AssetDatabase assets;
    testing_support::TestWorld t;
    Vorn::Menu::SO_SceneStarter* starter = nullptr;
    Vorn::Menu::SO_TutorialSettings* tutorial = nullptr;
    Vorn::Menu::SO_AllPacksAvailable* all = nullptr;
    Vorn::MeshScene::SO_MeshState* state = nullptr;
    GameEvent* complete = nullptr;
    GameEvent* returnToMenu = nullptr;
    std::vector<std::string> loaded;
    struct Raised {
        std::string event;
        double time;
    };
    // Grows across completions and is not emptied by Play or Complete. A test that completes more
    // than once clears it first, or After would find the earlier event.
    std::vector<Raised> raised;
    double completedAt = 0;

    FlowScene() {
        eng::SetPersistentStore(&store);
        scenes::RegisterAssetTypes(assets);
        assets.LoadDirectory(testing_support::AssetDirectory());
        starter = scenes::Find(assets, scenes::asset::SceneStarter);
        tutorial = scenes::Find(assets, scenes::asset::TutorialSettings);
        all = scenes::Find(assets, scenes::asset::AllPacksAvailable);
        state = scenes::Find(assets, scenes::asset::MeshState);
        complete = scenes::Find(assets, scenes::asset::CompletePuzzle);
        returnToMenu = scenes::Find(assets, scenes::asset::ReturnToMainMenu);
        if (!starter || !tutorial || !all || !state || !complete || !returnToMenu)
            throw std::runtime_error("puzzle assets missing");
        all->Initialize(assets);
        // This runs at every load of "Main", so each new scene gets its own recorders, placed
        // ahead of the objects the game builds.
        t.world.RegisterScene("Main", [this](eng::Scene& s) {
            for (const auto& [assetRef, nameRef] :
                 {std::pair{scenes::asset::StartPortalSequence, "startPortalSequence"},
                  std::pair{scenes::asset::EndSequence, "endSequence"},
                  std::pair{scenes::asset::ResetPuzzle, "resetPuzzle"}}) {
                // Plain copies of the pair's parts, because a lambda cannot capture a structured
                // binding before C++20. The response keeps `name` by value, as it outlives this
                // loop.
                const auto asset = assetRef;
                const char* name = nameRef;
                s.CreateObject(name).Add<GameEventListener>([&, name](GameEventListener& l) {
                    l.Event = scenes::Find(assets, asset);
                    l.Response = {[this, name] { raised.push_back({name, t.world.GetClock().Time()}); }};
                });
            }
            scenes::BuildMainScene(s, assets);
        });
        for (const char* name : {"MainMenu", "Credits"}) t.world.RegisterScene(name, [](eng::Scene&) {});
        t.world.SubscribeSceneLoaded([this](eng::Scene& s, eng::LoadMode) { loaded.push_back(s.Name()); });
    }
    ~FlowScene() { eng::SetPersistentStore(nullptr); }

    void Play(SO_SceneObject* object, bool isTutorial = false) {
        // The starter is filled in before the load, because the scene is built from what it holds.
        // The list of loads is emptied last, so that it shows only what follows the completion.
        starter->SceneObject = object;
        starter->IsTutorial = isTutorial;
        t.world.LoadScene("Main");
        t.Frame();
        loaded.clear();
    }
    void Complete() {
        // The time is taken before the event is raised, so that anything raised during the call
        // comes at 0 or later.
        completedAt = t.world.GetClock().Time();
        complete->Raise();
    }
    Mesh_SceneManager& Manager() {
        // Looked up on every call, since loading "Main" again replaces the manager; a reference
        // kept across a load would dangle.
        Mesh_SceneManager* m = t.world.FindObjectOfType<Mesh_SceneManager>();
        if (!m) throw std::runtime_error("no scene manager in the scene");
        return *m;
    }
    // `at` throws for a place outside the list, so a catalogue that is too short fails the test
    // cleanly.
    SO_SceneObject* At(int place) { return all->AllSceneObjects.at(static_cast<std::size_t>(place)); }
    // Seconds from the completion to the first `event`; -1 when it never came.
    double After(const std::string& event) const {
        for (const Raised& r : raised)
            if (r.event == event) return r.time - completedAt;
        return -1;
    }
};

int Pack(const std::string& sku) { return Core_SaveData::GetCurrentPuzzleInPack(sku); }
int Total() { return Core_SaveData::GetTutalNumberCompletedObjects(); }

TEST(SceneFlow, ANewObjectIsStoredThenThePortalOpensThenTheNextObjectLoads) {
    FlowScene f;
    ASSERT_GE(f.all->AllSceneObjects.size(), 2u);
    f.Play(f.At(0));
    Core_SaveData::SetTotalNumberCompletedObjects(4);
    f.Complete();
    // Read without a frame in between: the progress is stored while the event is being raised,
    // before any of the timed sequence starts.
    EXPECT_EQ(Pack(f.At(0)->PackSKU), f.At(0)->ObjectNumber + 1);
    EXPECT_EQ(Total(), 5);
    f.t.Seconds(4.6);
    // The portal is due 4.7 s after the completion. At 4.6 s it must not have opened, and at 4.8 s
    // it must have; two frames of tolerance cover the steps of the clock.
    EXPECT_EQ(f.After("startPortalSequence"), -1);
    f.t.Seconds(0.2);
    EXPECT_NEAR(f.After("startPortalSequence"), 4.7, 2 * testing_support::kFrame);
    EXPECT_EQ(f.After("endSequence"), -1);

    // The portal closes.
    f.returnToMenu->Raise();
    f.returnToMenu->Raise(); // a second return in the same frame changes nothing
    f.t.Frame();
    // The whole list is compared, so a second load caused by the second return would fail here.
    EXPECT_EQ(f.loaded, std::vector<std::string>{"Main"});
    EXPECT_EQ(f.starter->SceneObject, f.At(1));
    EXPECT_FALSE(f.starter->IsTutorial);
    EXPECT_EQ(f.state->Vertexes.size(), f.At(1)->MeshObject->positions.size());
}

TEST(SceneFlow, AnObjectSolvedBeforeCountsThenEndsItsSequenceThenTheNextObjectLoads) {
    FlowScene f;
    // The pack already stands three past this object, so completing it is a repeat: the pack must
    // not move, while the total still goes up by one.
    const int before = f.At(0)->ObjectNumber + 3;
    Core_SaveData::SetCurrentPuzzle(f.At(0)->PackSKU, before);
    f.Play(f.At(0));
    f.Complete();
    EXPECT_EQ(Pack(f.At(0)->PackSKU), before);
    EXPECT_EQ(Total(), 1);
    f.t.Seconds(4.7 + kHalfFrame + testing_support::kFrame);
    EXPECT_NEAR(f.After("endSequence"), 4.7, 2 * testing_support::kFrame);
    EXPECT_EQ(f.After("startPortalSequence"), -1);

    // The model has shrunk away.
    f.Manager().OnReturnToMainMenu();
    f.t.Frame();
    EXPECT_EQ(f.loaded, std::vector<std::string>{"Main"});
    EXPECT_EQ(f.starter->SceneObject, f.At(1));
}

TEST(SceneFlow, WhereTheWholeListLeadsAfterAnObject) {
    struct Case {
        const char* name;
        int place; // -1: the last object of the list
        bool newlySolved;
        bool creditsSeen;
        const char* scene;
        int nextPlace; // for "Main"
    };
    const Case cases[] = {
        {"the twentieth, new, credits unseen", Vorn::MeshScene::kCreditsObjectPlace, true, false, "Credits", 0},
        {"the twentieth, new, credits seen", Vorn::MeshScene::kCreditsObjectPlace, true, true, "Main", 20},
        {"the twentieth, solved before", Vorn::MeshScene::kCreditsObjectPlace, false, false, "Main", 20},
        {"the last, new", -1, true, false, "MainMenu", 0},
        {"the last, solved before", -1, false, false, "MainMenu", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FlowScene f;
        // Makes sure that an object follows the one at the credits' place, so that place 20 exists
        // and the last object is a different case.
        ASSERT_GT(static_cast<int>(f.all->AllSceneObjects.size()), Vorn::MeshScene::kCreditsObjectPlace + 1);
        SO_SceneObject* object = f.At(c.place < 0 ? static_cast<int>(f.all->AllSceneObjects.size()) - 1 : c.place);
        // Progress equal to the object's number means that it is the pack's next and counts as
        // newly solved; one more means that it was solved before.
        Core_SaveData::SetCurrentPuzzle(object->PackSKU, object->ObjectNumber + (c.newlySolved ? 0 : 1));
        Core_SaveData::SetHasSeenCredits(c.creditsSeen);
        f.Play(object);
        f.Complete();
        // Returns at once without waiting for the portal or the end sequence, as only the choice
        // of the next scene matters here.
        f.Manager().OnReturnToMainMenu();
        f.t.Frame();
        EXPECT_EQ(f.loaded, std::vector<std::string>{c.scene});
        if (std::string(c.scene) == "Main") {
            EXPECT_EQ(f.starter->SceneObject, f.At(c.nextPlace));
        }
    }
}

// The save handler answers the completion before the scene manager: the
// manager reads the step the save handler has just advanced, so the sixth
// shape goes back to the menu instead of building a seventh.
TEST(SceneFlow, TheTutorialRebuildsForEachShapeThenStoresItselfAndGoesToTheMenu) {
    FlowScene f;
    // A value other than 0, so that the check at the end can tell an untouched pack from one that
    // was reset.
    Core_SaveData::SetCurrentPuzzle("Starter Pack", 2);
    f.Play(f.At(0), true);
    const auto& shapes = f.tutorial->TutorialMeshes;
    ASSERT_EQ(shapes.size(), 6u);
    std::vector<std::string> responses;
    // Responses can be hung on this manager for the whole run, because the shapes are rebuilt
    // within the same scene and it is not loaded again until the end.
    f.Manager()._onTutorialStep.push_back([&] { responses.push_back("step"); });
    f.Manager()._onTutorialEnd.push_back([&] { responses.push_back("end"); });
    // `shape` counts the completions, so the model in play is `shapes[shape - 1]` and the one to
    // come is `shapes[shape]`. The loop covers five of the six shapes; the last is completed
    // below.
    for (std::size_t shape = 1; shape < shapes.size(); ++shape) {
        SCOPED_TRACE(shape);
        ASSERT_EQ(f.state->Triangles->size(), shapes[shape - 1]->indices.size() / 3);
        f.raised.clear();
        f.Complete();
        // Stops 0.1 s before the timer to show that the reset does not come early, then goes past
        // it by one and a half frames.
        f.t.Seconds(f.tutorial->ResetPuzzleTimer - 0.1);
        EXPECT_EQ(f.After("resetPuzzle"), -1);
        f.t.Seconds(0.1 + kHalfFrame + testing_support::kFrame);
        EXPECT_NEAR(f.After("resetPuzzle"), f.tutorial->ResetPuzzleTimer, 2 * testing_support::kFrame);
        // The reset has been raised by now; one more frame lets the next shape be in place before
        // its triangles are counted.
        f.t.Frame();
        EXPECT_EQ(f.state->Triangles->size(), shapes[shape]->indices.size() / 3);
    }
    EXPECT_FALSE(Core_SaveData::GetCompletedTutorial());
    f.raised.clear();
    f.Complete();
    EXPECT_TRUE(Core_SaveData::GetCompletedTutorial());
    // Each of the six completions gives a step, and the last gives an end after it: 6 + 1 = 7.
    EXPECT_EQ(responses.size(), 7u);
    EXPECT_EQ(responses.back(), "end");
    const double menuAfter = f.assets.Find<Vorn::Menu::SO_ObjectSceneSettings>("ObjectSceneSettings")->EndPuzzleTimer;
    f.t.Seconds(menuAfter - 0.1);
    // Shows both that the menu waits for its timer and that none of the earlier shapes loaded a
    // scene.
    EXPECT_TRUE(f.loaded.empty());
    f.t.Seconds(0.1 + testing_support::kFrame * 2);
    EXPECT_EQ(f.loaded, std::vector<std::string>{"MainMenu"});
    EXPECT_EQ(f.After("resetPuzzle"), -1);
    // A tutorial run stores only its own completion: the pack stays at the 2 set above and the
    // total stays at nothing, though six shapes were solved.
    EXPECT_EQ(Pack("Starter Pack"), 2);
    EXPECT_EQ(Total(), 0);
}

} // namespace
