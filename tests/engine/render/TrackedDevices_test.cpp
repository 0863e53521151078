// The pieces between tracked devices and the picture: the pose driver that
// moves rig objects, the controller model's feedback, and the desktop
// emulation of a headset and two controllers.
#include "engine/render/ControllerVisual.h"
#include "engine/scene/TrackedPoseDriver.h"
#include "engine/xr/DesktopXrBackend.h"
#include "engine/xr/XrInput.h"

#include "tests/support/TestWorld.h"

#include <glm/gtc/quaternion.hpp>
#include <gtest/gtest.h>

namespace {

using eng::XrButton;
using eng::XrNode;

// With 90 steps to the second, a step count divided by 90 gives the seconds behind the distances
// expected below.
constexpr float kDt = 1.0f / 90.0f;

// Each axis is compared on its own with an absolute tolerance. Tests that add up many steps pass a
// wider one, because rounding errors build up.
void ExpectNear(glm::vec3 a, glm::vec3 b, float tolerance = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

TEST(TrackedPoseDriver, FollowsItsDeviceInTheRigsSpaceAndKeepsTheLastPose) {
    testing_support::TestWorld tw;
    eng::GameObject& rig = tw.NewScene().CreateObject("rig");
    rig.SetPosition({10, 0, 0});
    // This turn takes local +Z to world +X, so the head's local (0, 1.6, 0.5) becomes (0.5, 1.6,
    // 0) before the rig's 10 is added.
    rig.SetRotation(glm::angleAxis(glm::radians(90.0f), glm::vec3(0, 1, 0)));
    eng::GameObject& head = rig.AddChild("head");
    auto& driver = head.Add<eng::TrackedPoseDriver>(XrNode::Head);
    const glm::quat look = glm::angleAxis(glm::radians(-30.0f), glm::vec3(1, 0, 0));
    tw.xr->SetPose(XrNode::Head, {{0, 1.6f, 0.5f}, look});
    tw.Frame();
    ExpectNear(head.LocalPosition(), {0, 1.6f, 0.5f});
    // Tracking space turned with the rig: forward 0.5 m is +X in the world.
    ExpectNear(head.Position(), {10.5f, 1.6f, 0});

    driver.trackRotation = false;
    // The new pose carries the identity rotation on purpose: it differs from the earlier look, so
    // the check below can tell that rotation was really left alone.
    tw.xr->SetPose(XrNode::Head, {{0.2f, 1.5f, 0}, glm::quat(1, 0, 0, 0)});
    tw.Frame();
    ExpectNear(head.LocalPosition(), {0.2f, 1.5f, 0});
    // For unit quaternions a dot product of 1 means the same rotation.
    EXPECT_NEAR(glm::dot(head.LocalRotation(), look), 1.0f, 1e-5f);

    // Losing the device must not snap the head back to the origin.
    tw.xr->SetDevicePresent(XrNode::Head, false);
    tw.Frame();
    ExpectNear(head.LocalPosition(), {0.2f, 1.5f, 0});
}

TEST(ControllerVisual, ShowsHeldButtonsOfItsHandAndFadesPulses) {
    testing_support::TestWorld tw;
    auto& left = tw.NewScene().CreateObject("left").Add<eng::ControllerVisual>(XrNode::LeftHand);
    // The trigger is pressed on the other hand only, so a visual that ignored its node would show
    // it.
    tw.xr->SetButton(XrNode::RightHand, XrButton::Trigger, true);
    tw.xr->SetButton(XrNode::LeftHand, XrButton::Grip, true);
    tw.Frame();
    EXPECT_FALSE(left.triggerHeld);
    EXPECT_TRUE(left.gripHeld);

    left.Pulse(0.5f, 0.2f);
    const float start = left.PulseLevel();
    EXPECT_GT(start, 0.5f);
    left.Pulse(0.1f, 1.0f); // weaker: the stronger flash goes on
    EXPECT_EQ(left.PulseLevel(), start);
    // Half of the 0.2 seconds has passed, so a linear fade leaves half the level. Had the weaker
    // pulse's one second replaced the duration, far more would remain; the tolerance leaves room
    // for whole frames.
    tw.Seconds(0.1);
    EXPECT_NEAR(left.PulseLevel(), start * 0.5f, 0.03f);
    // About 0.25 seconds have now passed, beyond the end of the pulse, and the level must stop at
    // exactly zero instead of going negative.
    tw.Seconds(0.15);
    EXPECT_EQ(left.PulseLevel(), 0.0f);
    left.Pulse(1.0f, 0.0f); // a click still shows for a tenth of a second
    tw.Frame();
    EXPECT_GT(left.PulseLevel(), 0.5f);
}

class DesktopXrBackendTest : public ::testing::Test {
protected:
    DesktopXrBackendTest() { backend.SetView(90.0f, 2.0f); }
    // The same controls are applied on every step. Look angles are turns per step, so a test
    // clears them before it walks for many frames. Advance must come before Poll, which makes the
    // new state visible to the queries.
    void Step(const eng::DesktopXrControls& c, int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            backend.Advance(c, kDt);
            backend.Poll(++frame);
        }
    }
    eng::XrPose Pose(XrNode node) const {
        eng::XrPose p;
        // A failed query marks the test as failed but still returns a default pose, so the checks
        // that follow may fail as well.
        EXPECT_TRUE(backend.TryGetPose(node, p));
        return p;
    }
    bool Held(XrNode node, XrButton button) const {
        bool held = false;
        EXPECT_TRUE(backend.TryGetButton(node, button, held));
        return held;
    }

    eng::DesktopXrBackend backend;
    std::uint64_t frame = 0;
};

TEST_F(DesktopXrBackendTest, ActiveHandSitsOnTheCursorRayAtItsReach) {
    struct Case {
        // Runs from -1 to 1 across the view. For (-0.5, -0.5) the ray is (-0.5 * 2, -0.5 * 1, 1),
        // which is (-1, -0.5, 1).
        glm::vec2 cursor;
        glm::vec3 direction; // in the head's frame
    };
    // 90 degrees vertical, twice as wide: the corners are at tan = 1 and 2.
    const Case cases[] = {
        {{0, 0}, {0, 0, 1}}, {{1, 0}, {2, 0, 1}}, {{0, 1}, {0, 1, 1}}, {{-0.5f, -0.5f}, {-1, -0.5f, 1}}};
    eng::DesktopXrControls c;
    for (const Case& k : cases) {
        c.cursor = k.cursor;
        Step(c);
        const eng::XrPose head = Pose(XrNode::Head), hand = Pose(XrNode::RightHand);
        // The reach is measured along the ray and not as depth, so the hand is equally far from
        // the head at the centre and in a corner.
        const glm::vec3 expected = glm::normalize(k.direction) * backend.Reach();
        // The head has not turned in this test, so a difference in tracking space is also one in
        // the head's frame.
        ExpectNear(hand.position - head.position, expected);
        ExpectNear(hand.rotation * glm::vec3(0, 0, 1), glm::normalize(k.direction));
    }
    // The wheel reaches further and nearer, within limits.
    const float reach = backend.Reach();
    // Each wheel step multiplies the reach by 1.1, so two give 1.21.
    c.reachSteps = 2;
    Step(c);
    EXPECT_NEAR(backend.Reach(), reach * 1.21f, 1e-4f);
    c.reachSteps = -1000;
    Step(c);
    EXPECT_NEAR(backend.Reach(), eng::DesktopXrBackend::Settings{}.minReach, 1e-6f);
}

TEST_F(DesktopXrBackendTest, HeadWalksWhereItFacesAndLooksWithinLimits) {
    eng::DesktopXrControls c;
    c.lookDegrees = {90, 0}; // turn right: forward becomes +X
    Step(c);
    c.lookDegrees = {0, 0};
    c.move = {0, 0, 1};
    // 90 steps are one second of walking at 1.4 metres per second, along the +X the head now
    // faces.
    Step(c, 90);
    ExpectNear(Pose(XrNode::Head).position, {1.4f, 1.6f, 0}, 1e-3f);
    c.move = {0, 1, 0};
    c.sprint = true;
    // Half a second at three times the speed: 0.5 * 1.4 * 3 = 2.1 metres up, from 1.6 to 3.7.
    Step(c, 45);
    EXPECT_NEAR(Pose(XrNode::Head).position.y, 1.6f + 0.5f * 1.4f * 3.0f, 1e-3f);

    c = {};
    c.lookDegrees = {0, 500}; // far past straight up
    Step(c);
    const glm::vec3 forward = Pose(XrNode::Head).rotation * glm::vec3(0, 0, 1);
    // The height of a unit forward vector is the sine of its pitch, so this reads back the angle,
    // held at 85 degrees.
    EXPECT_NEAR(std::asin(forward.y), glm::radians(85.0f), 1e-3f);
    c = {};
    c.resetHead = true;
    Step(c);
    ExpectNear(Pose(XrNode::Head).position, {0, 1.6f, 0});
    ExpectNear(Pose(XrNode::Head).rotation * glm::vec3(0, 0, 1), {0, 0, 1});
}

TEST_F(DesktopXrBackendTest, ButtonsGoToTheActiveHandAndTheOtherStaysWithTheHead) {
    eng::DesktopXrControls c;
    c.cursor = glm::vec2(0.5f, 0);
    c.buttons[int(XrButton::Trigger)] = true;
    Step(c);
    EXPECT_TRUE(Held(XrNode::RightHand, XrButton::Trigger));
    EXPECT_FALSE(Held(XrNode::LeftHand, XrButton::Trigger));

    // The trigger is still down in these controls, so it must move to the left hand in the same
    // step and let go on the right.
    c.switchHand = true;
    Step(c);
    EXPECT_EQ(backend.ActiveHand(), XrNode::LeftHand);
    EXPECT_TRUE(Held(XrNode::LeftHand, XrButton::Trigger));
    EXPECT_FALSE(Held(XrNode::RightHand, XrButton::Trigger));
    // The right hand stays where the cursor left it, relative to the head.
    const glm::vec3 before = Pose(XrNode::RightHand).position - Pose(XrNode::Head).position;
    c = {};
    c.move = {1, 0, 0};
    Step(c, 30);
    ExpectNear(Pose(XrNode::RightHand).position - Pose(XrNode::Head).position, before);

    c = {};
    // This grips with both hands, whichever one is active.
    c.bothGrips = true;
    Step(c);
    EXPECT_TRUE(Held(XrNode::LeftHand, XrButton::Grip));
    EXPECT_TRUE(Held(XrNode::RightHand, XrButton::Grip));
    bool out = true;
    // The head has no buttons, so the query itself fails; the Held helper would count that as an
    // error.
    EXPECT_FALSE(backend.TryGetButton(XrNode::Head, XrButton::Grip, out));
}

TEST_F(DesktopXrBackendTest, VelocityFollowsPoseChangesAndPollPublishes) {
    eng::DesktopXrControls c;
    c.move = {0, 0, 1};
    // The left hand is not the active one and moves only because the head carries it along, so its
    // velocity is the walking speed.
    Step(c, 60);
    glm::vec3 v{0};
    ASSERT_TRUE(backend.TryGetVelocity(XrNode::LeftHand, v));
    ExpectNear(v, {0, 0, 1.4f}, 1e-3f);

    // Until the engine polls, queries answer from the last published frame.
    c = {};
    c.cursor = glm::vec2(1, 1);
    const glm::vec3 published = Pose(XrNode::RightHand).position;
    // Advancing without polling changes the state inside the backend but not yet what the queries
    // return.
    backend.Advance(c, kDt);
    ExpectNear(Pose(XrNode::RightHand).position, published);
    backend.Poll(++frame);
    EXPECT_GT(glm::distance(Pose(XrNode::RightHand).position, published), 0.1f);
}

TEST_F(DesktopXrBackendTest, HapticsOfHandsAreKeptForTheFrontend) {
    // Polling with a chosen number shows that the impulse is stamped with the frame last polled.
    backend.Poll(5);
    EXPECT_TRUE(backend.SendHapticImpulse(XrNode::LeftHand, 0, 0.7f, 0.1f));
    EXPECT_FALSE(backend.SendHapticImpulse(XrNode::Head, 0, 0.7f, 0.1f));
    auto impulses = backend.TakeImpulses();
    ASSERT_EQ(impulses.size(), 1u);
    EXPECT_EQ(impulses[0].node, XrNode::LeftHand);
    EXPECT_EQ(impulses[0].frame, 5u);
    // Taking the impulses empties the queue, so each is handed over once.
    EXPECT_TRUE(backend.TakeImpulses().empty());
}

TEST(DesktopXrBackendInWorld, DrivesARigThroughXrInput) {
    testing_support::TestWorld tw;
    auto owned = std::make_unique<eng::DesktopXrBackend>();
    // The reference is taken before ownership moves to the world, and stays good only while the
    // world keeps this backend.
    eng::DesktopXrBackend& backend = *owned;
    tw.world.SetInputBackend(std::move(owned));
    eng::GameObject& head = tw.NewScene().CreateObject("rig").AddChild("head");
    head.Add<eng::TrackedPoseDriver>(XrNode::Head);
    eng::DesktopXrControls c;
    c.move = {0, 0, 1};
    for (int i = 0; i < 45; ++i) {
        backend.Advance(c, kDt);
        // There is no Poll here because the world's frame has to do it. 45 steps make half a
        // second, or 0.7 metres at walking speed.
        tw.Frame();
    }
    ExpectNear(head.Position(), {0, 1.6f, 0.7f}, 1e-3f);
}

} // namespace
