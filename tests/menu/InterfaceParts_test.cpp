// The interface's placement, animation and timing parts, each on a small
// scene of its own.
#include "blackboard/ValueVariables.h"
#include "core/Core_SaveData.h"
#include "core/SO_Input.h"
#include "engine/render/LineRenderer.h"
#include "engine/storage/KeyValueStore.h"
#include "menu/SO_SceneObject.h"
#include "menu/SO_SceneStarter.h"
#include "menu/UI_FaceCamera.h"
#include "menu/UI_FollowHandSmoothly.h"
#include "menu/UI_HandMenuBoarderHandler.h"
#include "menu/UI_HandMenuButtons.h"
#include "menu/UI_LoadSceneTimer.h"
#include "menu/UI_OscilateCanvasImagetShine.h"
#include "menu/UI_PlayerFacingPositioner.h"
#include "menu/UI_StopMotionAnimation.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

namespace {

using testing_support::TestWorld;
using namespace Vorn::UI;

// The panel moves only while the menu is open. The first open frame puts it on the anchor exactly,
// and later ones cover a share of the remaining distance.
TEST(FollowHandSmoothly, OpensExactlyOnTheAnchorThenTrailsItAndSnapsAgainWhenReopened) {
    TestWorld t;
    Vorn::Core::SO_Input input;
    eng::Scene& scene = t.NewScene();
    eng::GameObject& anchor = scene.CreateObject("anchor");
    eng::GameObject& panel = scene.CreateObject("panel");
    panel.Add<UI_FollowHandSmoothly>([&](UI_FollowHandSmoothly& f) {
        f._targetTransform = &anchor;
        f._input = &input;
    });
    anchor.SetPosition({1, 1, 1});
    t.Frame();
    EXPECT_EQ(panel.Position(), glm::vec3(0)); // closed: stays
    input.IsMenuOpen = true;
    t.Frame();
    EXPECT_EQ(panel.Position(), glm::vec3(1, 1, 1));
    anchor.SetPosition({2, 1, 1});
    t.Frame();
    // The share covered in one frame. With frames of 1/90 s it is about 0.044, so x goes from 1 to
    // about 1.044; after the 2 s below, less than a thousandth of the distance is left.
    const float k = testing_support::kFrame * 4;
    EXPECT_NEAR(panel.Position().x, 1 + k, 1e-5f); // a first-order lag
    t.Seconds(2);
    EXPECT_NEAR(panel.Position().x, 2, 0.01f);
    input.IsMenuOpen = false;
    // A frame must run while closed for the change to be noticed; without it the panel would trail
    // towards the new place instead of jumping there.
    t.Frame();
    anchor.SetPosition({5, 0, 0});
    input.IsMenuOpen = true;
    t.Frame();
    EXPECT_EQ(panel.Position(), glm::vec3(5, 0, 0));
}

TEST(StopMotionAnimation, ThreeFramesCycleInOrderAndAnEmptyListStaysOff) {
    TestWorld t;
    eng::Scene& scene = t.NewScene();
    std::vector<eng::Ref<eng::GameObject>> frames;
    for (int i = 0; i < 3; ++i) frames.push_back(&scene.CreateObject("frame " + std::to_string(i)));
    auto& anim = scene.CreateObject("anim").Add<UI_StopMotionAnimation>([&](UI_StopMotionAnimation& a) {
        a._animationFrameObjects = frames;
        a._animationFrequency = 0.1f;
    });
    // Gives the index of the one active frame, or -1 when none or several are active, so an
    // overlap or a gap would appear in the sequence as its own entry.
    auto shown = [&] {
        int n = -1, count = 0;
        for (int i = 0; i < 3; ++i)
            if (frames[std::size_t(i)]->ActiveSelf()) n = i, ++count;
        return count == 1 ? n : -1;
    };
    // Taken before any frame runs: the first picture is already up once the component is added.
    std::vector<int> seen{shown()};
    // At 0.1 s a picture, 60 frames of 1/90 s bring 6 changes, enough for the five entries
    // compared below.
    for (int i = 0; i < 60; ++i) {
        t.Frame();
        if (shown() != seen.back()) seen.push_back(shown());
    }
    EXPECT_EQ(std::vector<int>(seen.begin(), seen.begin() + 5), (std::vector<int>{0, 1, 2, 0, 1}));

    // Added without any setup, so its list is empty; it reports that once and switches itself off
    // while being added.
    auto& empty = scene.CreateObject("empty").Add<UI_StopMotionAnimation>();
    EXPECT_FALSE(empty.Animate);
    EXPECT_EQ(t.log.Count(eng::LogLevel::Error, "List of animation frame objects is empty"), 1);
    (void)anim;
}

TEST(HandMenuBorder, RunsThroughItsCornersAtTheLineWidthTimesThePlayersScale) {
    TestWorld t;
    FloatVariable scale, width;
    scale.RuntimeValue = 1;
    width.RuntimeValue = 0.01f;
    eng::Scene& scene = t.NewScene();
    eng::GameObject& border = scene.CreateObject("border");
    std::vector<eng::Ref<eng::GameObject>> corners;
    for (glm::vec3 p : {glm::vec3(-1, 1, 0), glm::vec3(1, 1, 0), glm::vec3(1, -1, 0)}) {
        eng::GameObject& c = border.AddChild("corner");
        c.SetLocalPosition(p);
        corners.push_back(&c);
    }
    // Three points to match the three corners placed above.
    auto& line = border.Add<eng::LineRenderer>([](eng::LineRenderer& l) { l.SetPositionCount(3); });
    auto& handler = border.Add<UI_HandMenuBoarderHandler>([&](UI_HandMenuBoarderHandler& b) {
        b._playerScale = &scale;
        b._lineWidth = &width;
        b._cornerSpheres = corners;
    });
    t.Frame();
    // The points equal the corners' local positions, in keeping with a line that does not use
    // world space and so moves along with the border.
    EXPECT_EQ(line.positions, (std::vector<glm::vec3>{{-1, 1, 0}, {1, 1, 0}, {1, -1, 0}}));
    EXPECT_FALSE(line.useWorldSpace);
    EXPECT_FLOAT_EQ(line.startWidth, 0.01f);
    // Changing the variable is followed by an explicit UpdateLine, after which the width is 0.01 *
    // 2 = 0.02.
    scale.RuntimeValue = 2;
    handler.UpdateLine();
    EXPECT_FLOAT_EQ(line.startWidth, 0.02f);
    EXPECT_FLOAT_EQ(line.endWidth, 0.02f);
}

TEST(PlayerFacingPositioner, HiddenForHalfASecondThenAtEyeHeightUprightFacingAwayFromTheHead) {
    TestWorld t;
    eng::Scene& scene = t.NewScene();
    eng::GameObject& head = scene.CreateObject("head");
    head.SetPosition({1, 1.7f, 0});
    // Turned 90 degrees to the right and looking down.
    head.SetRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)) *
                     glm::angleAxis(glm::radians(40.0f), glm::vec3(1, 0, 0)));
    eng::GameObject& offset = scene.CreateObject("offset");
    eng::GameObject& target = offset.AddChild("target");
    // The head's turn of 90 degrees carries the 2 m from +z to +x, so from x = 1 the panel lands
    // at x = 3. The -1 in height and the 40 degrees of looking down have no effect: y is the
    // head's 1.7.
    target.SetLocalPosition({0, -1, 2}); // 2 m ahead of where the player looks
    eng::GameObject& panel = scene.CreateObject("panel");
    int repositioned = 0;
    scene.CreateObject("positioner").Add<UI_PlayerFacingPositioner>([&](UI_PlayerFacingPositioner& p) {
        p._targetPosition = &target;
        p._targetOffset = &offset;
        p._pannel = &panel;
        p._camera = &head;
        p._onRepositioned = {[&] { ++repositioned; }};
    });
    t.Frame();
    EXPECT_FALSE(panel.ActiveSelf());
    // With the frame before it this makes about 0.46 s, still short of the half second; the next
    // 0.1 s goes past it.
    t.Seconds(0.45);
    EXPECT_FALSE(panel.ActiveSelf());
    t.Seconds(0.1);
    EXPECT_TRUE(panel.ActiveSelf());
    EXPECT_EQ(repositioned, 1);
    EXPECT_NEAR(panel.Position().x, 3, 1e-4f);
    EXPECT_NEAR(panel.Position().y, 1.7f, 1e-4f);
    EXPECT_NEAR(panel.Position().z, 0, 1e-4f);
    // The forward axis points on along the line from head to panel, and up stays vertical even
    // though the head is tilted.
    EXPECT_NEAR(glm::length(panel.Forward() - glm::vec3(1, 0, 0)), 0, 1e-4f);
    EXPECT_NEAR(glm::length(panel.Up() - glm::vec3(0, 1, 0)), 0, 1e-4f);
}

TEST(LoadSceneTimer, EachModeLeavesForTheMenuWhenItSays) {
    using Vorn::Menu::FunctionInvokingType;
    // One way of leaving, with the time on the clock at which the menu should load.
    struct Case {
        FunctionInvokingType mode;
        double loadsAfter; // < 0: never
    } cases[] = {{FunctionInvokingType::WaitForTimer, 2.0},
                 {FunctionInvokingType::Imediately, 0.0},
                 {FunctionInvokingType::InvokeFunction, -1}};
    for (const Case& c : cases) {
        // A new world for each mode, so the clock starts at zero and no timer is left from the
        // mode before.
        TestWorld t;
        double loadedAt = -1;
        // The builder runs when the scene is loaded, so it doubles as the record of when that
        // happened.
        t.world.RegisterScene("MainMenu", [&](eng::Scene&) { loadedAt = t.world.GetClock().Time(); });
        t.NewScene().CreateObject("timer").Add<UI_LoadSceneTimer>([&](UI_LoadSceneTimer& l) {
            l._sceneChangingMethod = c.mode;
            l._timeToGoToMainScene = 2;
        });
        // Goes 1 s beyond the timer. In the InvokeFunction mode nobody calls the component here,
        // so no load may happen.
        t.Seconds(3);
        if (c.loadsAfter < 0)
            EXPECT_LT(loadedAt, 0);
        else
            EXPECT_NEAR(loadedAt, c.loadsAfter, 0.05) << int(c.mode);
    }
}

TEST(OscilateImageShine, PulsesBetweenHalfAndFullyOpaqueAndRestsDimWhenSwitchedOff) {
    TestWorld t;
    eng::GameObject& o = t.NewScene().CreateObject("shine");
    auto& image = o.Add<eng::WorldImage>();
    auto& shine = o.Add<UI_OscilateCanvasImagetShine>([&](UI_OscilateCanvasImagetShine& s) { s._image = &image; });
    // Both start outside the range of the pulse, so the first frame replaces them.
    float low = 10, high = -10;
    for (int i = 0; i < 90; ++i) {
        t.Frame();
        low = std::min(low, image.color.a);
        high = std::max(high, image.color.a);
    }
    EXPECT_NEAR(low, 0.5f, 0.12f);
    EXPECT_NEAR(high, 2.5f, 0.12f); // shown as fully opaque
    // Switching off does not freeze the pulse where it stood: the alpha settles at 0.2, below the
    // pulse's own low of 0.5.
    shine.SetActivation(false);
    t.Frame(5);
    EXPECT_FLOAT_EQ(image.color.a, 0.2f);
}

TEST(MoreButton, APressDuringTheShrinkClosesAgainAndThePanelEndsHidden) {
    TestWorld t;
    eng::Scene& scene = t.NewScene();
    eng::GameObject& more = scene.CreateObject("more panel");
    auto& button = scene.CreateObject("more").Add<UI_Button_More>([&](UI_Button_More& b) { b._morePanel = &more; });
    EXPECT_FALSE(more.ActiveSelf()); // closed whenever the button is enabled
    button.Interact(eng::XrNode::RightHand);
    t.Seconds(0.4);
    EXPECT_TRUE(more.ActiveSelf());
    EXPECT_NEAR(more.LocalScale().x, 1, 1e-4f);
    // Because a shrinking panel still counts as open, the press that follows 0.05 s later is taken
    // as another close and not as a reopening.
    button.Interact(eng::XrNode::RightHand); // close: 0.15 s
    t.Seconds(0.05);
    EXPECT_TRUE(button.IsMorePanelOpen()); // shrinking counts as open
    button.Interact(eng::XrNode::RightHand);
    // Longer than a full 0.15 s, so the panel is gone even if the second press began the shrink
    // anew.
    t.Seconds(0.2);
    EXPECT_FALSE(more.ActiveSelf());
    EXPECT_FALSE(button.IsMorePanelOpen());
}

struct ButtonScene {
    eng::MemoryKeyValueStore store;
    TestWorld t;
    Vorn::Menu::SO_SceneStarter starter;
    Vorn::Menu::SO_SceneObject object;
    std::vector<std::string> loaded;
    ButtonScene() {
        eng::SetPersistentStore(&store);
        // One empty mesh serves both purposes; the tests look at objects and their scale, never at
        // geometry.
        object.MeshObject = std::make_shared<eng::Mesh>();
        object.HelpMesh = object.MeshObject;
        starter.SceneObject = &object;
        t.world.RegisterScene("MainMenu", [this](eng::Scene&) { loaded.push_back("MainMenu"); });
    }
    ~ButtonScene() { eng::SetPersistentStore(nullptr); }
};

TEST(ReturnToMenuButton, RecordsTheTutorialAndLoadsTheMenuAsTheLoadStartsAndNothingWhenCancelled) {
    // The same press twice over: once left alone, and once with the panel closed halfway through
    // the wait.
    for (bool closeEarly : {false, true}) {
        ButtonScene s;
        s.starter.IsTutorial = true;
        int analytics = 0;
        eng::GameObject& panel = s.t.NewScene().CreateObject("panel");
        auto& back = panel.AddChild("back").Add<UI_Button_ReturnToMenu>([&](UI_Button_ReturnToMenu& b) {
            b._sceneSettings = &s.starter;
            b._onInteract = {[&] { ++analytics; }};
        });
        s.t.Frame();
        back.Interact(eng::XrNode::RightHand);
        s.t.Seconds(0.5);
        EXPECT_FALSE(s.store.HasKey("CompletedTutorial")); // not at the press
        EXPECT_EQ(analytics, 0);
        // Deactivating the parent during the wait cancels everything still to come: the record,
        // the response and the load.
        if (closeEarly) panel.SetActive(false);
        // Now 1.1 s after the press. The wait is over somewhere between 0.5 s and here, and the
        // record and the response come with its end.
        s.t.Seconds(0.6);
        EXPECT_EQ(s.store.GetInt("CompletedTutorial", 0), closeEarly ? 0 : 1) << closeEarly;
        EXPECT_EQ(analytics, closeEarly ? 0 : 1);
        // One more frame for the requested load to be carried out before the list is counted.
        s.t.Frame();
        EXPECT_EQ(s.loaded.size(), closeEarly ? 0u : 1u);
    }
}

TEST(HelpButton, UnlocksOnlyInItsUpdateShowsTheSolutionAndWarnsInATutorialRun) {
    for (bool tutorial : {false, true}) {
        ButtonScene s;
        s.starter.IsTutorial = tutorial;
        BoolVariable canSeeHelp;
        FloatVariable hint;
        canSeeHelp.RuntimeValue = true; // offered before the panel was ever opened
        hint.RuntimeValue = 0.4f;
        eng::Scene& scene = s.t.NewScene();
        Vorn::Core::SO_Input input;
        auto& getter = scene.CreateObject("input").Add<Vorn::Core::Core_InputGetter>(
            [&](Vorn::Core::Core_InputGetter& g) { g._input = &input; });
        eng::GameObject& target = scene.CreateObject("solution target");
        eng::GameObject& button = scene.CreateObject("help");
        auto& border = button.Add<eng::WorldImage>();
        int closed = 0;
        auto& help = button.Add<UI_Button_Help>([&](UI_Button_Help& h) {
            h._border = &border;
            h._isHelpEnabled = &canSeeHelp;
            h._InputGetter = &getter;
            h._sceneStarter = &s.starter;
            h._solutionObjectTarget = &target;
            h._hintLerpedTime = &hint;
            h._onInteract = {[&] { ++closed; }};
        });
        EXPECT_FALSE(help.IsEnabled()) << "enabling alone does not unlock it";
        // The flag was already true when the button was added, so these frames give its update the
        // chance to notice it.
        s.t.Frame(2);
        if (tutorial) {
            EXPECT_FALSE(help.IsEnabled());
            EXPECT_EQ(help.SolutionObject(), nullptr);
            help.Interact(eng::XrNode::RightHand);
            s.t.Seconds(0.2);
            int warnings = 0;
            // Only strong pulses on the pressing hand are counted, each adding 1.
            for (const auto& i : s.t.xr->Impulses())
                warnings += i.node == eng::XrNode::RightHand && i.amplitude >= 0.9f;
            EXPECT_EQ(warnings, 2); // the warning pattern, nothing else
            // A tutorial run has no solution object, so the checks below would dereference null.
            continue;
        }
        ASSERT_TRUE(help.IsEnabled());
        // Full once unlocked, not at the 0.4 held by the hint variable.
        EXPECT_EQ(border.fillAmount, 1);
        ASSERT_NE(help.SolutionObject(), nullptr);
        // The solution is made at unlocking but kept inactive until the first press.
        EXPECT_FALSE(help.SolutionObject()->ActiveSelf());
        help.Interact(eng::XrNode::RightHand);
        s.t.Seconds(0.4);
        EXPECT_TRUE(help.SolutionObject()->ActiveSelf());
        EXPECT_NEAR(help.SolutionObject()->LocalScale().x, 0.5f, 1e-4f);
        help.Interact(eng::XrNode::RightHand);
        // Two presses have been made, yet the response ran once.
        EXPECT_EQ(closed, 1);
        s.t.Seconds(0.2);
        EXPECT_FALSE(help.SolutionObject()->ActiveSelf());
    }
}

} // namespace
