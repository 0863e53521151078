// The end sequence of a puzzle solved before: how long the player may hold
// the model, the shrink, and the move on to the next scene.
#include "mesh_scene/Mesh_EndSequence.h"

#include "blackboard/ValueVariables.h"
#include "core/SO_Input.h"
#include "engine/mesh/MeshGenerators.h"
#include "engine/scene/Scene.h"
#include "engine/scene/Tween.h"
#include "mesh_scene/Mesh_SceneManager.h"
#include "scenes/SceneAssets.h"
#include "tests/support/PuzzleScene.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using Vorn::MeshScene::Mesh_EndSequence;
using Vorn::MeshScene::Mesh_SceneManager;

constexpr double kFrame = testing_support::kFrame;

// Stands in for a hand's model grabber: while enabled, a grip that reads as
// held takes the model, which stops its tweens (as catching a thrown model
// does).
class GripGrabber final : public eng::Component {
public:
    Vorn::Core::SO_Input* input = nullptr;
    BoolVariable* grabbed = nullptr;
    eng::Ref<eng::GameObject> model;
    void OnUpdate() override {
        if (!input->HandR || !model) return;
        grabbed->RuntimeValue = true;
        eng::CancelTweens(*model);
    }
};

struct EndScene {
    testing_support::TestWorld t;
    Vorn::Core::SO_Input input;
    BoolVariable grabbed;
    eng::GameObject* model = nullptr;
    Mesh_SceneManager* manager = nullptr;
    GripGrabber* grabber = nullptr;
    Mesh_EndSequence* end = nullptr;
    std::optional<double> loadedAt; // when the next scene came in

    EndScene() {
        input.InputEnabled = true;
        t.world.RegisterScene("MainMenu", [](eng::Scene&) {});
        t.world.SubscribeSceneLoaded([this](eng::Scene& s, eng::LoadMode) {
            if (s.Name() == "MainMenu") loadedAt = t.world.GetClock().Time();
        });
        eng::Scene& scene = t.NewScene("Main");
        model = &scene.CreateObject("Model");
        // A bare manager knows no next object: it goes back to the menu.
        manager = &scene.CreateObject("Scene manager").Add<Mesh_SceneManager>();
        grabber = &scene.CreateObject("Right hand").Add<GripGrabber>([&](GripGrabber& g) {
            g.input = &input;
            g.grabbed = &grabbed;
            g.model = model;
        });
        end = &scene.CreateObject("End sequence").Add<Mesh_EndSequence>([&](Mesh_EndSequence& e) {
            e._meshObject = model;
            e._meshBeingGrabbed = &grabbed;
            e._input = &input;
            e._sceneManager = manager;
            e._grabbers = {eng::Ref<eng::Component>(grabber)};
        });
        t.Frame();
    }
    double Now() const { return t.world.GetClock().Time(); }
    // Steps frames until the shrink begins; when it began, relative to now.
    double SecondsUntilShrink(double limit = 120) {
        const double from = Now();
        while (!end->IsShrinking() && Now() - from < limit) t.Frame();
        return Now() - from;
    }
};

struct EndSequenceTest : ::testing::Test, EndScene {};

TEST(EndSequence, HoldingTheModelPutsTheShrinkOffAndGrabsInTheFirstSecondsChangeNothing) {
    // When the player holds the model, from the start of the end sequence;
    // the shrink comes _timeToShrink after the last let-go, but never before
    // _grabbingTime + _timeToShrink.
    struct Case {
        const char* what;
        double holdFrom, holdFor, shrinkAt;
    };
    const Case cases[] = {
        {"left alone", 0, 0, 4},
        {"held in the first 3 s", 0.5, 2, 4},
        {"held over the end of the first 3 s", 2.5, 1, 4.5},
        {"held for a minute", 3.5, 60, 64.5},
    };
    for (const Case& c : cases) {
        EndScene f;
        f.end->OnStartEndSequence();
        const double start = f.Now();
        if (c.holdFor > 0) {
            f.t.Seconds(c.holdFrom);
            f.grabbed.RuntimeValue = true;
            f.t.Seconds(c.holdFor);
            EXPECT_FALSE(f.end->IsShrinking()) << c.what;
            f.grabbed.RuntimeValue = false;
        }
        f.SecondsUntilShrink();
        EXPECT_NEAR(f.Now() - start, c.shrinkAt, 2 * kFrame) << c.what;
        EXPECT_FALSE(f.input.InputEnabled) << c.what;
    }
}

TEST_F(EndSequenceTest, AGripHeldDuringTheShrinkChangesNothingAndTheNextSceneLoadsAfterIt) {
    end->OnStartEndSequence();
    end->OnStartEndSequence(); // a second start is ignored
    SecondsUntilShrink();
    const double shrinkStart = Now();
    EXPECT_FALSE(input.InputEnabled);
    EXPECT_FALSE(grabber->Enabled());

    // Input has stopped refreshing with the grip read as held.
    input.HandR = true;
    t.Seconds(0.5);
    EXPECT_FALSE(grabbed.RuntimeValue);
    // Ease-in cubic: half way through the shrink the model is still 7/8 of its size.
    EXPECT_NEAR(model->LocalScale().x, 1 - 0.125f, 0.03f);
    EXPECT_FALSE(loadedAt);

    // The load unloads this scene: nothing of it may be read after.
    const double shrinkingTime = end->_shrinkingTime;
    t.Seconds(shrinkingTime);
    ASSERT_TRUE(loadedAt);
    EXPECT_NEAR(*loadedAt - shrinkStart, shrinkingTime, 2 * kFrame);
}

TEST_F(EndSequenceTest, TheNextSceneLoadsOnTimeEvenIfTheShrinkIsCutShort) {
    end->_grabbers.clear(); // nothing refuses the grab now
    end->OnStartEndSequence();
    SecondsUntilShrink();
    const double shrinkStart = Now();
    input.HandR = true; // the grab cancels the shrink's tween
    // The load unloads this scene: nothing of it may be read after.
    const double shrinkingTime = end->_shrinkingTime;
    t.Seconds(shrinkingTime - 3 * kFrame);
    EXPECT_GT(model->LocalScale().x, 0.5f);
    EXPECT_FALSE(loadedAt);
    t.Seconds(5 * kFrame);
    ASSERT_TRUE(loadedAt);
    EXPECT_NEAR(*loadedAt - shrinkStart, shrinkingTime, 2 * kFrame);
}

TEST(EndSequence, WithNothingSetItStillCountsAndShrinks) {
    testing_support::TestWorld t;
    auto& end = t.NewScene().CreateObject("End sequence").Add<Mesh_EndSequence>([](Mesh_EndSequence& e) {
        e._grabbers = {eng::Ref<eng::Component>()};
    });
    end.OnStartEndSequence();
    t.Seconds(4 + 2 * kFrame);
    EXPECT_TRUE(end.IsShrinking());
    t.Seconds(1.5);
    EXPECT_EQ(t.log.ErrorCount(), 0);
}

// The whole puzzle scene: the right grip is held away from the model, so
// the count runs, and stays read as held once input stops being refreshed;
// the hand then goes into the shrinking model.
TEST(EndSequence, InTheSceneAGripHeldAsTheShrinkBeginsCannotTakeTheModel) {
    testing_support::PuzzleScene p(eng::MakeCube());
    std::optional<double> loadedAt;
    p.t.world.RegisterScene("MainMenu", [](eng::Scene&) {});
    p.t.world.SubscribeSceneLoaded([&](eng::Scene& s, eng::LoadMode) {
        if (s.Name() == "MainMenu") loadedAt = p.t.world.GetClock().Time();
    });
    auto* end = p.t.world.FindObjectOfType<Mesh_EndSequence>();
    ASSERT_NE(end, nullptr);
    eng::GameObject* model = end->_meshObject.get();
    ASSERT_NE(model, nullptr);
    BoolVariable* grabbed = scenes::Find(p.assets, scenes::asset::MeshIsBeingGrabbed);
    ASSERT_NE(grabbed, nullptr);

    const glm::vec3 away{1.5f, 0.5f, -1};
    p.t.xr->SetPose(eng::XrNode::RightHand, {away});
    p.t.xr->SetButton(eng::XrNode::RightHand, eng::XrButton::Grip, true);
    p.t.Frame(2);
    scenes::Find(p.assets, scenes::asset::EndSequence)->Raise();
    const double start = p.t.world.GetClock().Time();
    while (!end->IsShrinking() && p.t.world.GetClock().Time() - start < 10) p.t.Frame();
    const double shrinkStart = p.t.world.GetClock().Time();
    EXPECT_NEAR(shrinkStart - start, 4.0, 3 * kFrame);

    // In the model's middle (the rig stands at the origin, unscaled).
    p.t.xr->SetPose(eng::XrNode::RightHand, {model->Position()});
    p.t.Seconds(0.6);
    EXPECT_FALSE(grabbed->RuntimeValue);
    for (const eng::GameObject* hand = model->Parent(); hand; hand = hand->Parent())
        EXPECT_NE(hand->Name(), "RightHand Controller") << "the model is in the hand";
    EXPECT_LT(model->LocalScale().x, 0.8f);
    while (!loadedAt && p.t.world.GetClock().Time() - shrinkStart < 3) p.t.Frame();
    ASSERT_TRUE(loadedAt);
    EXPECT_NEAR(*loadedAt - shrinkStart, 1.0, 3 * kFrame);
}

} // namespace
