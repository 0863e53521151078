/*
 * Drives XrInput through a scripted backend that plays the part of the headset. Tests set device
 * state on the backend, call XrInput, and then check the answers, the impulses the backend
 * recorded, or a list of strings pushed by focus handlers. Queries run from the backend up to the
 * caller, haptics run from the caller down to the backend, and focus events go from a Notify call
 * to the subscribed handlers. GoogleTest builds a new fixture for each test, so scripted state,
 * impulses and subscriptions do not carry over.
 */
#include "engine/xr/XrInput.h"

#include "engine/base/Log.h"
#include "engine/xr/ScriptedXrBackend.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using eng::ScriptedXrBackend;
using eng::XrButton;
using eng::XrInput;
using eng::XrNode;
using eng::XrPose;

class XrInputTest : public ::testing::Test {
protected:
    // XrInput takes the backend as a unique_ptr and owns it from here on, so the tests reach it
    // again only through Backend().
    XrInputTest() : input(std::make_unique<ScriptedXrBackend>()) {}
    // The cast checks nothing at run time. It holds because the constructor above installs a
    // ScriptedXrBackend; a fixture built on another backend could not use this.
    ScriptedXrBackend& Scripted() { return static_cast<ScriptedXrBackend&>(input.Backend()); }

    XrInput input;
};

// Sentinels that no query would produce, so an overwritten `out` shows.
const glm::vec3 kVelocitySentinel{-7.0f, -7.0f, -7.0f};
// The rotation is deliberately not the identity, so a failed query that reset the pose to an
// unturned one would be caught too.
const XrPose kPoseSentinel{{-7.0f, -7.0f, -7.0f}, {0.0f, 1.0f, 0.0f, 0.0f}};

// Holds the return values alone, since Query checks the out-parameters itself. The brace lists in
// the case table depend on this member order.
struct Answers {
    bool button, velocity, pose;
};

// Asks one node all three questions and checks that a question answered with false left its
// out-parameter as it was. On success the written values are not looked at, so tests that care
// about them must query again themselves.
Answers Query(const XrInput& input, XrNode node, XrButton button = XrButton::Trigger) {
    // Starts as true because a failed query that wrote a default would most likely write false,
    // which would then show.
    bool held = true;
    glm::vec3 velocity = kVelocitySentinel;
    XrPose pose = kPoseSentinel;
    const Answers got{input.TryGetButton(node, button, held), input.TryGetVelocity(node, velocity),
                      input.TryGetPose(node, pose)};
    if (!got.button) {
        EXPECT_TRUE(held) << "button out changed on failure";
    }
    if (!got.velocity) {
        EXPECT_EQ(velocity, kVelocitySentinel) << "velocity out changed on failure";
    }
    if (!got.pose) {
        EXPECT_EQ(pose.position, kPoseSentinel.position) << "pose out changed on failure";
        EXPECT_EQ(pose.rotation, kPoseSentinel.rotation) << "pose out changed on failure";
    }
    return got;
}

// Each row changes at most one thing from the default script, so a wrong answer points at that
// device or feature. The row for the other hand's trigger shows that support is kept per node.
TEST_F(XrInputTest, MissingDevicesAndFeaturesAnswerFalseAndLeaveOutAlone) {
    struct Case {
        const char* name;
        void (*script)(ScriptedXrBackend&);
        XrNode node;
        Answers expected;
    };
    // The lambdas capture nothing, so they convert to the plain function pointers in Case.
    const Case cases[] = {
        {"hand by default", [](ScriptedXrBackend&) {}, XrNode::RightHand, {true, true, true}},
        {"head has a pose only", [](ScriptedXrBackend&) {}, XrNode::Head, {false, false, true}},
        {"removed hand",
         [](ScriptedXrBackend& b) { b.SetDevicePresent(XrNode::LeftHand, false); },
         XrNode::LeftHand,
         {false, false, false}},
        {"removed head",
         [](ScriptedXrBackend& b) { b.SetDevicePresent(XrNode::Head, false); },
         XrNode::Head,
         {false, false, false}},
        {"trigger off",
         [](ScriptedXrBackend& b) { b.SetButtonSupported(XrNode::LeftHand, XrButton::Trigger, false); },
         XrNode::LeftHand,
         {false, true, true}},
        {"other hand's trigger off",
         [](ScriptedXrBackend& b) { b.SetButtonSupported(XrNode::RightHand, XrButton::Trigger, false); },
         XrNode::LeftHand,
         {true, true, true}},
        {"velocity off",
         [](ScriptedXrBackend& b) { b.SetVelocitySupported(XrNode::RightHand, false); },
         XrNode::RightHand,
         {true, false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new XrInput per row keeps a device removed in one row from being missing in the next;
        // the fixture's own input is not used here.
        XrInput fresh(std::make_unique<ScriptedXrBackend>());
        c.script(static_cast<ScriptedXrBackend&>(fresh.Backend()));
        const Answers got = Query(fresh, c.node);
        EXPECT_EQ(got.button, c.expected.button);
        EXPECT_EQ(got.velocity, c.expected.velocity);
        EXPECT_EQ(got.pose, c.expected.pose);
        // In these rows the pose fails only where the device was removed, so the expected pose
        // answer doubles as the expected validity. A row that turned off poses alone would need
        // its own field.
        EXPECT_EQ(fresh.Backend().IsDeviceValid(c.node), c.expected.pose);
    }

    // Without a backend the queries must fail quietly, and Backend() must still return something
    // that can be called, as the loop does.
    XrInput none(nullptr);
    for (XrNode node : {XrNode::LeftHand, XrNode::RightHand, XrNode::Head}) {
        const Answers got = Query(none, node);
        EXPECT_FALSE(got.button || got.velocity || got.pose);
        EXPECT_FALSE(none.Backend().IsDeviceValid(node));
    }
}

TEST_F(XrInputTest, ReportsScriptedValuesPerNodeAndButton) {
    Scripted().SetButton(XrNode::LeftHand, XrButton::Grip, true);
    Scripted().SetVelocity(XrNode::RightHand, {1.0f, 2.0f, 3.0f});
    const XrPose pose{{0.1f, 1.6f, -0.3f}, glm::angleAxis(0.5f, glm::vec3(0.0f, 1.0f, 0.0f))};
    Scripted().SetPose(XrNode::Head, pose);

    bool held = false;
    ASSERT_TRUE(input.TryGetButton(XrNode::LeftHand, XrButton::Grip, held));
    EXPECT_TRUE(held);
    // `held` is still true from the Grip query, so reading false here proves that a successful
    // query writes its answer even when the button is up.
    ASSERT_TRUE(input.TryGetButton(XrNode::LeftHand, XrButton::Trigger, held));
    EXPECT_FALSE(held);
    ASSERT_TRUE(input.TryGetButton(XrNode::RightHand, XrButton::Grip, held));
    EXPECT_FALSE(held);

    glm::vec3 velocity{0.0f};
    ASSERT_TRUE(input.TryGetVelocity(XrNode::RightHand, velocity));
    EXPECT_EQ(velocity, glm::vec3(1.0f, 2.0f, 3.0f));
    XrPose got;
    ASSERT_TRUE(input.TryGetPose(XrNode::Head, got));
    EXPECT_EQ(got.position, pose.position);
    EXPECT_EQ(got.rotation, pose.rotation);

    // Values survive a device dropping out and coming back.
    Scripted().SetDevicePresent(XrNode::LeftHand, false);
    Scripted().SetDevicePresent(XrNode::LeftHand, true);
    // Cleared first so that the true below can only come from the query after the device returned.
    held = false;
    ASSERT_TRUE(input.TryGetButton(XrNode::LeftHand, XrButton::Grip, held));
    EXPECT_TRUE(held);
}

// Six impulses are sent and three arrive: the head, the hand with haptics off and the removed hand
// are dropped. Amplitude is held to 0..1, so 1.5 becomes 1 and -0.2 becomes 0, and a duration of
// -1 becomes 0. The recorded frame is the number given to the latest Poll.
TEST_F(XrInputTest, RecordsImpulsesInOrderWithTheirFrameAndClampsThem) {
    input.Poll(10);
    input.SendHapticImpulse(XrNode::LeftHand, 0, 0.5f, 0.1f);
    input.SendHapticImpulse(XrNode::RightHand, 2, 1.5f, -1.0f);
    input.Poll(11);
    input.SendHapticImpulse(XrNode::RightHand, 1, -0.2f, 0.25f);
    input.SendHapticImpulse(XrNode::Head, 0, 1.0f, 1.0f); // no haptics on the head
    Scripted().SetHapticsSupported(XrNode::LeftHand, false);
    input.SendHapticImpulse(XrNode::LeftHand, 0, 1.0f, 1.0f);
    Scripted().SetDevicePresent(XrNode::RightHand, false);
    input.SendHapticImpulse(XrNode::RightHand, 0, 1.0f, 1.0f);

    const std::vector<eng::HapticImpulse> expected = {
        {XrNode::LeftHand, 0, 0.5f, 0.1f, 10},
        {XrNode::RightHand, 2, 1.0f, 0.0f, 10},
        {XrNode::RightHand, 1, 0.0f, 0.25f, 11},
    };
    const auto& got = Scripted().Impulses();
    // Must stop the test on a mismatch, because the loop indexes both vectors by the same i.
    ASSERT_EQ(got.size(), expected.size());
    for (std::size_t i = 0; i < got.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].node, expected[i].node);
        EXPECT_EQ(got[i].channel, expected[i].channel);
        EXPECT_EQ(got[i].amplitude, expected[i].amplitude);
        EXPECT_EQ(got[i].duration, expected[i].duration);
        EXPECT_EQ(got[i].frame, expected[i].frame);
    }

    Scripted().ClearImpulses();
    EXPECT_TRUE(Scripted().Impulses().empty());
}

TEST_F(XrInputTest, BadValuesAreLoggedNotPassedOn) {
    eng::RecordingLogSink log;
    // Comparisons with NaN are false, so an ordinary clamp to 0..1 would hand it through
    // unchanged; it has to be caught separately and becomes 0.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    input.SendHapticImpulse(XrNode::LeftHand, 0, nan, nan);
    ASSERT_EQ(Scripted().Impulses().size(), 1u);
    EXPECT_EQ(Scripted().Impulses()[0].amplitude, 0.0f);
    EXPECT_EQ(Scripted().Impulses()[0].duration, 0.0f);

    // Enum casts can carry values that name no node or button, so the queries must reject them
    // before using them to look anything up.
    const auto badNode = static_cast<XrNode>(7);
    bool held = true;
    EXPECT_FALSE(input.TryGetButton(badNode, XrButton::Trigger, held));
    EXPECT_FALSE(input.TryGetButton(XrNode::LeftHand, static_cast<XrButton>(9), held));
    EXPECT_TRUE(held);
    Scripted().SetPose(badNode, {});
    EXPECT_EQ(input.SubscribeFocusLost(nullptr), 0u);
    // The total matches one error for each of the five bad calls: the impulse, two button queries,
    // SetPose and the null handler. The impulse has two NaN arguments yet adds one error, not two.
    EXPECT_EQ(log.ErrorCount(), 5);
}

// Id 0 is what a refused subscription returns, so real ids must differ from it. Removing `a`
// twice, or removing 0, must leave `b` subscribed, which the last "lost b" shows.
TEST_F(XrInputTest, FocusHandlersRunInOrderAndOnlyForTheirEvent) {
    std::vector<std::string> calls;
    const auto a = input.SubscribeFocusLost([&] { calls.push_back("lost a"); });
    input.SubscribeFocusAcquired([&] { calls.push_back("acquired"); });
    const auto b = input.SubscribeFocusLost([&] { calls.push_back("lost b"); });
    EXPECT_NE(a, 0u);
    EXPECT_NE(a, b);

    input.NotifyFocusLost();
    input.NotifyFocusAcquired();
    input.Unsubscribe(a);
    input.Unsubscribe(a);
    input.Unsubscribe(0);
    input.NotifyFocusLost();
    EXPECT_EQ(calls, (std::vector<std::string>{"lost a", "lost b", "acquired", "lost b"}));
}

TEST_F(XrInputTest, UnsubscribingDuringANotificationTakesEffectAtOnce) {
    std::vector<std::string> calls;
    // Declared before the subscription because the handler captures both by reference; the ids are
    // filled in only once the Subscribe calls return.
    std::uint64_t self = 0, later = 0;
    self = input.SubscribeFocusLost([&] {
        calls.push_back("self");
        input.Unsubscribe(self);
        input.Unsubscribe(later);
    });
    input.SubscribeFocusLost([&] { calls.push_back("middle"); });
    later = input.SubscribeFocusLost([&] { calls.push_back("later"); });

    // The first pass runs "self", which removes itself and "later"; "middle" still runs, and
    // "later" is skipped although it was subscribed when the pass began. The second pass finds
    // only "middle".
    input.NotifyFocusLost();
    input.NotifyFocusLost();
    EXPECT_EQ(calls, (std::vector<std::string>{"self", "middle", "middle"}));
}

TEST_F(XrInputTest, SubscribingDuringANotificationWaitsForTheNextOne) {
    std::vector<std::string> calls;
    int added = 0;
    input.SubscribeFocusLost([&] {
        calls.push_back("outer");
        // Enough subscribers to make the vector reallocate under the running handler.
        for (int i = 0; i < 16; ++i) input.SubscribeFocusLost([&, i] { calls.push_back("new " + std::to_string(i)); });
        // Uses a capture after the sixteen inserts, so it relies on the running handler staying
        // alive while the subscriber list grows.
        ++added;
    });

    input.NotifyFocusLost();
    EXPECT_EQ(calls, (std::vector<std::string>{"outer"}));
    calls.clear();
    input.NotifyFocusLost();
    // The outer handler plus the 16 added in the first pass. This pass adds 16 more, which again
    // do not run until a later one.
    ASSERT_EQ(calls.size(), 17u);
    EXPECT_EQ(calls.front(), "outer");
    EXPECT_EQ(calls[1], "new 0");
    EXPECT_EQ(added, 2);
}

// The inner notification removes "lost b" while the outer one has yet to reach it, so it never
// runs. On the second pass the same id is removed again, which must do nothing.
TEST_F(XrInputTest, NestedNotificationsKeepEveryoneConsistent) {
    std::vector<std::string> calls;
    std::uint64_t lostB = 0;
    input.SubscribeFocusLost([&] {
        calls.push_back("lost a");
        input.NotifyFocusAcquired();
    });
    lostB = input.SubscribeFocusLost([&] { calls.push_back("lost b"); });
    input.SubscribeFocusAcquired([&] {
        calls.push_back("acquired");
        input.Unsubscribe(lostB);
    });

    input.NotifyFocusLost();
    input.NotifyFocusLost();
    EXPECT_EQ(calls, (std::vector<std::string>{"lost a", "acquired", "lost a", "acquired"}));
}

} // namespace
