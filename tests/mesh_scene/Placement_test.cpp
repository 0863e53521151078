// The puzzle scene's placement helpers: the model's start spot, effects kept
// in the player's frame, scenery a tutorial leaves out, and the controller
// models' answers to their buttons.
#include "blackboard/ValueVariables.h"
#include "core/SO_Input.h"
#include "engine/render/ControllerVisual.h"
#include "engine/scene/Scene.h"
#include "menu/Mesh_DestroySelfIfTutorial.h"
#include "menu/SO_SceneStarter.h"
#include "mesh_scene/Mesh_ControllerVisualHandler.h"
#include "mesh_scene/Mesh_ResetPuzleStartPosition.h"
#include "mesh_scene/Mesh_ResizeParticle.h"
#include "mesh_scene/Mesh_WindParticleDeparenting.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using namespace Vorn::MeshScene;

constexpr float kFrame = testing_support::kFrame;

// Compares the distance between the whole vectors, so eps bounds the combined error and not each
// axis. On failure only a is printed, so the measured value goes first and the expected one
// second.
void ExpectNear(glm::vec3 a, glm::vec3 b, float eps, const char* what = "") {
    EXPECT_LT(glm::distance(a, b), eps) << what << ": (" << a.x << ", " << a.y << ", " << a.z << ")";
}

// The placed position mixes two sources: x and z come from the marker, y from the head's world
// height plus the offset. The marker's own height of -5 must not show up in the result.
TEST(Placement, TheModelGoesToTheStartSpotAtTheEyeHeightSeenHalfASecondIn) {
    testing_support::TestWorld t;
    eng::Scene& scene = t.NewScene();
    eng::GameObject& rig = scene.CreateObject("rig");
    rig.SetPosition({0, 0.1f, 0});
    eng::GameObject& head = rig.AddChild("head");
    head.SetLocalPosition({0.3f, 1.2f, 0});
    eng::GameObject& marker = scene.CreateObject("start");
    marker.SetPosition({1, -5, 2});
    eng::GameObject& model = rig.AddChild("model"); // under the rig: its world position is set
    // Differs from the expected end position on all three axes, so a partial placement cannot
    // pass.
    const glm::vec3 before{0, 1, 1};
    model.SetPosition(before);
    scene.CreateObject("placer").Add<Mesh_ResetPuzleStartPosition>([&](Mesh_ResetPuzleStartPosition& r) {
        r._startPositionTransform = marker;
        r._playerHead = head;
        r._meshTransform = model;
        r._heightOffset = -0.05f;
    });
    t.Seconds(0.25);
    head.SetLocalPosition({0.3f, 1.7f, 0}); // the headset reports the player's height
    ExpectNear(model.Position(), before, 1e-5f, "before half a second");
    // The head rose in the middle of the wait, so this tells when the height is read: at the end
    // it gives 0.1 + 1.7 - 0.05 = 1.75, while a height read at the beginning would give 1.25. The
    // two extra frames leave room for the step due at half a second to have run.
    t.Seconds(0.25 + 2 * kFrame);
    ExpectNear(model.Position(), {1, 0.1f + 1.7f - 0.05f, 2}, 1e-5f, "after");
    // Once only: a later head move does not take the model along.
    head.SetLocalPosition({0, 1, 0});
    t.Seconds(1);
    // Had the placement run again, the lowered head would give y = 0.1 + 1 - 0.05 = 1.05.
    ExpectNear(model.Position(), {1, 1.75f, 2}, 1e-5f, "later");
}

TEST(Placement, AResizedEffectKeepsThreeTenthsOfThePlayerScale) {
    struct Case {
        // Empty stands for a component with no scale variable assigned, which must behave as a
        // player scale of 1.
        std::optional<float> playerScale;
        float expected;
    };
    // The very small and very large scales check that the factor of 0.3 holds without a clamp:
    // 0.05 gives 0.015 and 10 gives 3.
    const Case cases[] = {{2.0f, 0.6f}, {1.0f, 0.3f}, {0.05f, 0.015f}, {10.0f, 3.0f}, {std::nullopt, 0.3f}};
    for (const Case& c : cases) {
        testing_support::TestWorld t;
        FloatVariable scale;
        scale.RuntimeValue = c.playerScale.value_or(0);
        eng::GameObject& effect = t.NewScene().CreateObject("effect");
        effect.Add<Mesh_ResizeParticle>(
            [&](Mesh_ResizeParticle& r) { r._playerScale = c.playerScale ? &scale : nullptr; });
        t.Frame();
        ExpectNear(effect.LocalScale(), glm::vec3(c.expected), 1e-6f);
        // It follows the zoom every frame.
        scale.RuntimeValue *= 2;
        t.Frame();
        // Without a variable there is nothing to follow, so only the other cases are checked after
        // the doubling.
        if (c.playerScale) ExpectNear(effect.LocalScale(), glm::vec3(2 * c.expected), 1e-6f);
    }
}

// Joining must keep the world position and size even though the rig is moved and scaled by 2. In
// the rig's frame the wind then sits at (-2, 0.75, 0.5) with scale 0.5, so moving the rig by 1
// along x moves the wind by 1 as well, from -3 to -2.
TEST(Placement, TheWindJoinsTheRigWhereItStandsAndThenMovesWithIt) {
    testing_support::TestWorld t;
    eng::Scene& scene = t.NewScene();
    eng::GameObject& rig = scene.CreateObject("rig");
    rig.SetPosition({1, 0, 1});
    rig.SetLocalScale(glm::vec3(2));
    eng::GameObject& wind = scene.CreateObject("wind");
    wind.SetPosition({-3, 1.5f, 2});
    auto& joiner = scene.CreateObject("joiner").Add<Mesh_WindParticleDeparenting>([&](auto& w) {
        w._windParticles = wind;
        w._xrRig = rig;
    });
    // No frame has run since the component was added, so the join has to happen while it is being
    // enabled.
    EXPECT_EQ(wind.Parent(), &rig);
    ExpectNear(wind.Position(), {-3, 1.5f, 2}, 1e-5f, "joined");
    ExpectNear(wind.LossyScale(), glm::vec3(1), 1e-5f, "joined");
    rig.SetPosition({2, 0, 1});
    ExpectNear(wind.Position(), {-2, 1.5f, 2}, 1e-5f, "moved with the rig");
    // Enabled again: still the rig's, where it is.
    joiner.SetEnabled(false);
    joiner.SetEnabled(true);
    EXPECT_EQ(wind.Parent(), &rig);
    ExpectNear(wind.Position(), {-2, 1.5f, 2}, 1e-5f, "again");
}

// Counts how often its object came alive.
struct Appearances final : eng::Component {
    // Points at a counter owned by the test. OnEnable dereferences it unchecked, so it must be set
    // in the callback given to Add.
    int* count = nullptr;
    void OnEnable() override { ++*count; }
};

// Destroying the scenery after it has shown for a moment is not enough: in a tutorial run the
// count must stay 0, for the object and for its child. In a normal run each of the two comes alive
// once, which gives 2.
TEST(Placement, ScenerySkippedInATutorialRunNeverAppears) {
    for (bool tutorial : {false, true}) {
        testing_support::TestWorld t;
        Vorn::Menu::SO_SceneStarter starter;
        starter.IsTutorial = tutorial;
        int shown = 0;
        t.world.RegisterScene("Main", [&](eng::Scene& s) {
            eng::GameObject& scenery = s.CreateObject("fireworks");
            scenery.Add<Vorn::Menu::Mesh_DestroySelfIfTutorial>([&](auto& d) { d._sceneStarter = &starter; });
            scenery.Add<Appearances>([&](Appearances& a) { a.count = &shown; });
            scenery.AddChild("shell").Add<Appearances>([&](Appearances& a) { a.count = &shown; });
        });
        t.world.LoadScene("Main");
        t.Frame(3);
        const eng::Scene* scene = t.world.FindLoadedScene("Main");
        ASSERT_NE(scene, nullptr);
        EXPECT_EQ(shown, tutorial ? 0 : 2) << "tutorial " << tutorial;
        // The count alone would miss objects that never woke but still exist, so the search also
        // has to come back empty in a tutorial run.
        EXPECT_EQ(t.world.FindObjectOfType<Appearances>() != nullptr, !tutorial);
    }
}

struct ControllerScene {
    testing_support::TestWorld t;
    Vorn::Core::SO_Input input;
    std::shared_ptr<SO_ColorHighlightingSettings> settings = std::make_shared<SO_ColorHighlightingSettings>();
    eng::GameObject* model = nullptr;
    eng::ControllerVisual* visual = nullptr;

    ControllerScene() {
        settings->OnMaterial = std::make_shared<eng::Material>("on");
        settings->OffMaterial = std::make_shared<eng::Material>("off");
        eng::GameObject& hand = t.NewScene().CreateObject("left hand");
        model = &hand.AddChild("controller model");
        // A start scale other than 1 separates a squeeze relative to the start (2 * 0.7 = 1.4)
        // from one that sets 0.7 outright.
        model->SetLocalScale(glm::vec3(2));
        visual = &model->Add<eng::ControllerVisual>(eng::XrNode::LeftHand);
        // The handler sits on the hand and works on the child model through its references.
        hand.Add<Mesh_ControllerVisualHandler>([&](Mesh_ControllerVisualHandler& h) {
            h._input = &input;
            h._highliiterSettings = settings;
            h._hand = eng::XrNode::LeftHand;
            h._controllerModel = *model;
            h._controllerRenderer = *visual;
        });
        // One frame with nothing pressed, so that the tests' first input is a change from the
        // released state.
        t.Frame();
    }
    float Scale() const { return model->LocalScale().x; }
};

TEST(ControllerVisualHandler, TheTriggerSwapsTheMaterialOnlyWhenItChanges) {
    ControllerScene c;
    EXPECT_EQ(c.visual->material, nullptr); // nothing until the trigger moves
    c.input.TriggerL = true;
    c.t.Frame();
    EXPECT_EQ(c.visual->material, c.settings->OnMaterial);
    // The test clears the material by hand as a probe: a handler that assigned it on every held
    // frame would put OnMaterial back.
    c.visual->material = nullptr; // held: nothing is set again
    c.t.Frame(3);
    EXPECT_EQ(c.visual->material, nullptr);
    c.input.TriggerL = false;
    c.input.TriggerR = true; // the other hand's trigger is not this one's
    // The left release and the right press arrive in the same frame. Reading the wrong hand, or
    // both together, would leave the off material unset.
    c.t.Frame();
    EXPECT_EQ(c.visual->material, c.settings->OffMaterial);
}

TEST(ControllerVisualHandler, TheGripSqueezesAndATapSpringsBackFromWhereItGot) {
    ControllerScene c;
    // Held: eased out to 0.7 of the start scale within the animation time.
    c.input.HandL = true;
    c.t.Seconds(0.05 + kFrame);
    EXPECT_NEAR(c.Scale(), 2 * 0.7f, 1e-5f);
    c.input.HandL = false;
    c.t.Seconds(0.05 + kFrame);
    EXPECT_NEAR(c.Scale(), 2, 1e-5f);

    // A tap of two frames: the squeeze is cut short part way, and the spring
    // back starts from there, overshoots and settles on the start scale.
    c.input.HandL = true;
    c.t.Frame(2);
    const float reached = c.Scale();
    // With a start scale of 2 these two bounds put the cut-off squeeze between 1.5 and 1.9,
    // clearly begun and clearly short of its end at 1.4.
    EXPECT_LT(reached, 2 - 0.1f);
    EXPECT_GT(reached, 2 * 0.7f + 0.1f);
    c.input.HandL = false;
    c.t.Frame();
    // A spring back that began from the squeeze's end would start near 1.4, below the scale
    // reached.
    EXPECT_GT(c.Scale(), reached); // on its way back, not jumping to the squeeze's end
    float highest = 0;
    for (int i = 0; i < 6; ++i) {
        c.t.Frame();
        highest = std::max(highest, c.Scale());
    }
    // The peak is gathered frame by frame because the overshoot is gone again by the time the
    // scale settles on 2.
    EXPECT_GT(highest, 2.0f);
    EXPECT_NEAR(c.Scale(), 2, 1e-5f);
}

} // namespace
