// The grab glide and the two-hand zoom and turn on a bare rig: two hand
// anchors under it placed by hand, grips set on the input asset, fixed frames.
#include "blackboard/ValueVariables.h"
#include "core/SO_Input.h"
#include "locomotion/Locomotion_GrabGlider.h"
#include "locomotion/Locomotion_GrabZoomAndRotateGlider.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <glm/gtc/quaternion.hpp>

#include <cmath>

namespace {

using testing_support::kFrame;
using Vorn::Locomotion::Locomotion_GrabGlider;
using Vorn::Locomotion::Locomotion_GrabZoomAndRotateGlider;

void ExpectNear(glm::vec3 a, glm::vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// Heading from where the turned +z axis points, so +z gives 0 and +x gives 90, the same sense as
// Yaw below. Results lie in -180 to 180, and pitch does not enter unless the axis is nearly
// vertical.
float YawOf(const eng::GameObject& o) {
    const glm::vec3 f = o.Rotation() * glm::vec3(0, 0, 1);
    return glm::degrees(std::atan2(f.x, f.z));
}

glm::quat Yaw(float degrees) { return glm::angleAxis(glm::radians(degrees), glm::vec3(0, 1, 0)); }

// Members initialise in the order they are declared, and the two Add callbacks read rig, left,
// right, input and playerScale, so those have to stay above glide and zoom. Both components sit on
// the same rig and share one input, as one grip drives the glide and two drive the zoom.
struct Rig {
    testing_support::TestWorld t;
    Vorn::Core::SO_Input input;
    FloatVariable playerScale;
    eng::Scene& scene = t.NewScene();
    eng::GameObject& rig = scene.CreateObject("XR Origin");
    eng::GameObject& left = rig.AddChild("LeftHand Controller");
    eng::GameObject& right = rig.AddChild("RightHand Controller");
    Locomotion_GrabGlider& glide = rig.Add<Locomotion_GrabGlider>([&](auto& g) { g._input = &input; });
    Locomotion_GrabZoomAndRotateGlider& zoom = rig.Add<Locomotion_GrabZoomAndRotateGlider>([&](auto& z) {
        z.CameraRig = rig;
        z.LeftHand = left;
        z.RightHand = right;
        z._input = &input;
        z._playerScale = &playerScale;
    });

    // Hands about `middle` (rig frame), `half` from it to the right hand.
    void Hands(glm::vec3 middle, glm::vec3 half) {
        // Local positions, so a hand stays put in the rig frame while its world position follows
        // every move, turn and scaling of the rig. The hands end up twice the length of half
        // apart: 0.4 for kHalf.
        left.SetLocalPosition(middle - half);
        right.SetLocalPosition(middle + half);
    }
    void Grips(bool l, bool r) {
        input.HandL = l;
        input.HandR = r;
    }
    glm::vec3 MiddleInWorld() const { return 0.5f * (left.Position() + right.Position()); }
};

const glm::vec3 kMiddle{0.1f, 1.2f, 0.4f};
const glm::vec3 kHalf{0.2f, 0, 0};

// The expected scale is the starting 0.5 divided by the spread, held within 0.05 and 10. Spread 4
// gives 0.125; 1e4 would give 0.00005 and stops at 0.05; 1e-3 would give 500 and stops at 10.
// Spread 0 puts both hands on one point and must give the upper limit, not a division by zero.
TEST(GrabZoom, HandDistanceSetsTheScaleInverselyWithinItsLimitsAboutAFixedMiddle) {
    struct Case {
        float spread; // hand distance over the start distance
        float scale;
    };
    // A rig already turned, moved and scaled: the gesture starts from it.
    for (const Case c :
         {Case{2, 0.25f}, Case{0.5f, 1}, Case{4, 0.125f}, Case{1e4f, 0.05f}, Case{1e-3f, 10}, Case{0, 10}}) {
        SCOPED_TRACE(c.spread);
        Rig r;
        r.rig.SetPosition({1, 0, -2});
        r.rig.SetRotation(Yaw(40));
        r.rig.SetLocalScale(glm::vec3(0.5f));
        r.Hands(kMiddle, kHalf);
        r.t.Frame();
        EXPECT_FLOAT_EQ(r.playerScale.RuntimeValue, 1) << "1 until the first gesture";
        r.Grips(true, true);
        // This frame begins the gesture and fixes the start distance, so it has to run before the
        // hands move. Moved earlier, the new spread would itself become the reference and nothing
        // would scale.
        r.t.Frame();
        const glm::vec3 middle = r.MiddleInWorld();
        r.Hands(kMiddle, kHalf * c.spread);
        // The second frame, with the hands still, shows that the ratio is not applied again:
        // spread 2 stays at 0.25 and does not fall to 0.125.
        r.t.Frame(2);
        EXPECT_NEAR(r.rig.LocalScale().x, c.scale, 1e-5f);
        EXPECT_FLOAT_EQ(r.playerScale.RuntimeValue, r.rig.LocalScale().x);
        EXPECT_NEAR(YawOf(r.rig), 40, 1e-3f);
        ExpectNear(r.MiddleInWorld(), middle, 1e-4f);
    }
}

// With both grips held but no distance between the hands there is no ratio to take, so the gesture
// stays pending. The grips are never released here: the first frame with the hands 0.4 apart
// becomes the start, and 0.8 then halves the scale.
TEST(GrabZoom, HandsThatStartTogetherWaitUntilTheyPartAndNeverGiveNaN) {
    Rig r;
    r.Hands(kMiddle, glm::vec3(0));
    r.Grips(true, true);
    r.t.Frame(3);
    EXPECT_FALSE(r.zoom._isScaling);
    EXPECT_FLOAT_EQ(r.rig.LocalScale().x, 1);
    EXPECT_FALSE(std::isnan(r.rig.Position().x));
    r.Hands(kMiddle, kHalf);
    r.t.Frame();
    EXPECT_TRUE(r.zoom._isScaling);
    r.Hands(kMiddle, kHalf * 2.0f);
    r.t.Frame();
    EXPECT_NEAR(r.rig.LocalScale().x, 0.5f, 1e-5f);
}

TEST(GrabZoom, TurningTheHandLineTurnsTheRigTheOtherWayAboutTheMiddle) {
    struct Case {
        const char* what;
        glm::vec3 left, right; // rig frame, after the move
        float yaw;             // the rig's turn
        float scale;
    };
    const glm::vec3 turned = Yaw(30) * kHalf;
    const glm::vec3 raised = kMiddle + kHalf + glm::vec3(0, 0.3f, 0);
    for (const Case c : {
             Case{"turned 30 degrees to the right", kMiddle - turned, kMiddle + turned, -30, 1},
             Case{"turned 30 degrees to the left", kMiddle - Yaw(-30) * kHalf, kMiddle + Yaw(-30) * kHalf, 30, 1},
             Case{"right hand raised straight up", kMiddle - kHalf, raised, 0,
                  0.4f / glm::length(raised - (kMiddle - kHalf))},
         }) {
        SCOPED_TRACE(c.what);
        Rig r;
        r.rig.SetPosition({-0.5f, 0, 1});
        r.rig.SetRotation(Yaw(10));
        r.Hands(kMiddle, kHalf);
        r.Grips(true, true);
        r.t.Frame();
        const glm::vec3 middle = r.MiddleInWorld();
        const glm::vec3 bearing = r.right.Position() - r.left.Position();
        r.left.SetLocalPosition(c.left);
        r.right.SetLocalPosition(c.right);
        r.t.Frame();
        EXPECT_NEAR(YawOf(r.rig), 10 + c.yaw, 1e-3f);
        EXPECT_NEAR(r.rig.LocalScale().x, c.scale, 1e-5f);
        // The point that lay between the hands is between them still.
        ExpectNear(r.MiddleInWorld(), middle, 1e-4f);
        if (c.yaw != 0) {
            // The hands keep their bearing in the world.
            const glm::vec3 now = r.right.Position() - r.left.Position();
            // The turns cancel: the rig goes from 10 to -20 while the hand line turns 30 within
            // it, which leaves the line at its old world bearing.
            EXPECT_NEAR(std::atan2(now.x, now.z), std::atan2(bearing.x, bearing.z), 1e-4f);
        }
    }
}

TEST(GrabZoom, ANewGestureStartsFromTheRigAsItIsWithoutAJump) {
    for (const bool byCancel : {false, true}) {
        SCOPED_TRACE(byCancel ? "CancelScale" : "a grip let go");
        Rig r;
        r.Hands(kMiddle, kHalf);
        r.Grips(true, true);
        r.t.Frame();
        r.Hands(kMiddle, Yaw(20) * kHalf * 2.0f);
        r.t.Frame();
        ASSERT_NEAR(r.rig.LocalScale().x, 0.5f, 1e-5f);
        if (byCancel) {
            // The grips stay held, so the next frame starts a new gesture by itself. The other
            // branch needs a frame with one grip open for the release to be noticed.
            r.zoom.CancelScale();
        } else {
            r.Grips(true, false);
            r.t.Frame();
            r.Grips(true, true);
        }
        // The hands come back together before the new gesture begins.
        r.Hands(kMiddle + glm::vec3(0, 0.1f, 0), kHalf);
        const glm::vec3 position = r.rig.Position();
        const glm::quat rotation = r.rig.Rotation();
        r.t.Frame();
        EXPECT_TRUE(r.zoom._isScaling);
        ExpectNear(r.rig.Position(), position, 1e-5f);
        // The dot product of equal unit quaternions is 1. A negated quaternion is the same
        // rotation but would give -1 and fail here.
        EXPECT_NEAR(glm::dot(r.rig.Rotation(), rotation), 1, 1e-6f);
        EXPECT_NEAR(r.rig.LocalScale().x, 0.5f, 1e-5f);
        // Gestures add up.
        r.Hands(kMiddle + glm::vec3(0, 0.1f, 0), kHalf * 2.0f);
        r.t.Frame();
        // The first gesture left 0.5 and doubling the distance halves that again. The hand line
        // keeps its direction during the second gesture, so the yaw stays at the -20 of the first.
        EXPECT_NEAR(r.rig.LocalScale().x, 0.25f, 1e-5f);
        EXPECT_NEAR(YawOf(r.rig), -20, 1e-3f);
    }
}

// The hand anchors never move, so the glide comes from the set velocities alone, and the zoom,
// which also sees both grips, has no change to apply.
TEST(GrabGlide, OneGripMovesTheRigAgainstItsHandAndBothGripsStopIt) {
    Rig r;
    r.rig.SetPosition({2, 0, 3});
    r.rig.SetRotation(Yaw(90));
    r.rig.SetLocalScale(glm::vec3(2));
    r.Hands(kMiddle, kHalf);
    const glm::vec3 vl{0.5f, 0, 0}, vr{0, 0.25f, 1};
    r.t.xr->SetVelocity(eng::XrNode::LeftHand, vl);
    r.t.xr->SetVelocity(eng::XrNode::RightHand, vr);
    struct Step {
        bool left, right;
        glm::vec3 velocity; // of the hand that glides; 0: the rig stays
    };
    // Each step is measured from the position before it, and the order covers going from one grip
    // to two, from two to the other hand, and back from none.
    for (const Step s : {Step{true, false, vl}, Step{true, true, {}}, Step{false, true, vr}, Step{false, false, {}},
                         Step{true, true, {}}, Step{true, false, vl}}) {
        SCOPED_TRACE(testing::Message() << s.left << s.right);
        r.Grips(s.left, s.right);
        const glm::vec3 before = r.rig.Position();
        r.t.Frame();
        // In the rig's axes, at the rig's scale: x of the hand is -z of the world.
        ExpectNear(r.rig.Position(), before - Yaw(90) * s.velocity * kFrame * 2.0f, 1e-5f);
    }
    // The left hand still has its velocity and its grip is closed, so only the disabled component
    // keeps the rig in place.
    r.glide.SetEnabled(false);
    r.Grips(true, false);
    const glm::vec3 before = r.rig.Position();
    r.t.Frame();
    ExpectNear(r.rig.Position(), before);
}

} // namespace
