/*
 * Drives a simulated XR device one frame at a time and checks what reaches the shared SO_Input
 * flags and the haptics output. A test sets a button on t.xr, runs Frame() so that the getter
 * component samples it, then reads the flag from the SO_Input object that the fixture and the
 * getter share. The per-hand queries are tested on a bare SO_Input without a world, since they
 * only read its flags.
 */
#include "core/Core_InputGetter.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

namespace {

using eng::XrButton;
using eng::XrNode;
using testing_support::TestWorld;
using Vorn::Core::Core_InputGetter;
using Vorn::Core::SO_Input;

struct Fixture {
    TestWorld t;
    SO_Input input;
    Core_InputGetter* getter;
    // The getter needs its _input pointer before the first Frame(), because that frame starts it
    // and start sets InputEnabled on that object.
    Fixture() {
        getter = &t.NewScene().CreateObject("input").Add<Core_InputGetter>();
        getter->_input = &input;
        t.Frame(); // starts: input enabled
    }
};

TEST(Input, StartEnablesInputAndButtonsReachTheirFlagsLateInTheFrame) {
    Fixture f;
    EXPECT_TRUE(f.input.InputEnabled);
    struct Case {
        XrNode node;
        XrButton button;
        bool SO_Input::*flag;
    };
    const Case cases[] = {
        {XrNode::LeftHand, XrButton::Trigger, &SO_Input::TriggerL},
        {XrNode::RightHand, XrButton::Trigger, &SO_Input::TriggerR},
        {XrNode::LeftHand, XrButton::Grip, &SO_Input::HandL},
        {XrNode::RightHand, XrButton::Grip, &SO_Input::HandR},
        {XrNode::LeftHand, XrButton::Primary, &SO_Input::PrimaryL},
        {XrNode::RightHand, XrButton::Primary, &SO_Input::PrimaryR},
        {XrNode::LeftHand, XrButton::Secondary, &SO_Input::SecondaryL},
        {XrNode::RightHand, XrButton::Secondary, &SO_Input::SecondaryR},
        {XrNode::LeftHand, XrButton::Menu, &SO_Input::MenuButton},
    };
    // Press and release each get their own frame, as a flag changes only when the getter samples
    // the device.
    for (const Case& c : cases) {
        f.t.xr->SetButton(c.node, c.button, true);
        f.t.Frame();
        EXPECT_TRUE(f.input.*c.flag);
        f.t.xr->SetButton(c.node, c.button, false);
        f.t.Frame();
        EXPECT_FALSE(f.input.*c.flag);
    }
    f.t.xr->SetButton(XrNode::RightHand, XrButton::Menu, true);
    f.t.Frame();
    EXPECT_FALSE(f.input.MenuButton) << "only the left controller's menu button counts";
}

TEST(Input, UpdatesSeeThePreviousFramesButtons) {
    struct Reader : eng::Component {
        SO_Input* input = nullptr;
        std::vector<bool> seen;
        // Records what a component sees during its update, before the getter has written this
        // frame's buttons.
        void OnUpdate() override { seen.push_back(input->TriggerR); }
    };
    Fixture f;
    auto& reader = f.t.world.LoadedScenes()[0]->CreateObject("reader").Add<Reader>();
    reader.input = &f.input;
    f.t.xr->SetButton(XrNode::RightHand, XrButton::Trigger, true);
    f.t.Frame(2); // reader starts on the first of these
    // The trigger is down before both frames, yet the first update still sees false. The flag is
    // written late in frame one, so the update of frame two is the first to see true.
    EXPECT_EQ(reader.seen, (std::vector<bool>{false, true}));
}

TEST(Input, DisabledInputAndMissingDevicesKeepTheLastValues) {
    Fixture f;
    f.t.xr->SetButton(XrNode::LeftHand, XrButton::Trigger, true);
    f.t.Frame();
    f.input.InputEnabled = false;
    f.t.xr->SetButton(XrNode::LeftHand, XrButton::Trigger, false);
    f.t.Frame(3);
    EXPECT_TRUE(f.input.TriggerL) << "held as when input was disabled";
    f.input.InputEnabled = true;
    f.t.Frame();
    EXPECT_FALSE(f.input.TriggerL);

    // The grip is released and the device removed before the same frame, so a getter that treated
    // absence as "not pressed" would clear HandR.
    f.t.xr->SetButton(XrNode::RightHand, XrButton::Grip, true);
    f.t.Frame();
    f.t.xr->SetButton(XrNode::RightHand, XrButton::Grip, false);
    f.t.xr->SetDevicePresent(XrNode::RightHand, false);
    f.t.Frame();
    EXPECT_TRUE(f.input.HandR) << "an absent device leaves the flag unchanged";
    f.t.xr->SetDevicePresent(XrNode::RightHand, true);
    f.t.xr->SetButtonSupported(XrNode::RightHand, XrButton::Secondary, false);
    // Set by hand while the button is up, so only a skipped read can leave it true. The device is
    // present again, which leaves the unsupported button as the sole reason.
    f.input.SecondaryR = true;
    f.t.Frame();
    EXPECT_TRUE(f.input.SecondaryR) << "so does a missing feature";
}

TEST(Input, QueriesPerHandAndErrorsForOtherNodes) {
    eng::RecordingLogSink log;
    SO_Input in;
    in.SecondaryL = true;
    EXPECT_TRUE(in.GetDeleteButton(XrNode::LeftHand));
    EXPECT_FALSE(in.GetDeleteButton(XrNode::RightHand));
    EXPECT_TRUE(in.GetSceneStartInput(XrNode::LeftHand));
    in.HandL = true;
    EXPECT_FALSE(in.IsBoth());
    in.HandR = true;
    EXPECT_TRUE(in.IsBoth());
    EXPECT_TRUE(in.GetHand(XrNode::RightHand));
    in.TriggerR = true;
    EXPECT_FALSE(in.GetTrigger(XrNode::Head));
    EXPECT_FALSE(in.GetHand(XrNode::Head));
    EXPECT_FALSE(in.GetDeleteButton(XrNode::Head));
    EXPECT_FALSE(in.GetSceneStartInput(XrNode::Head));
    // The three are GetTrigger, GetDeleteButton and GetSceneStartInput, which report a wrong node
    // with the same text; GetHand has its own.
    EXPECT_EQ(log.Count(eng::LogLevel::Error, "Incorrect Node on GetTrigger"), 3);
    EXPECT_EQ(log.Count(eng::LogLevel::Error, "Incorrect Node on GetHand"), 1);
}

TEST(Input, HapticsAndVelocity) {
    Fixture f;
    f.getter->HapticClick(0.5f, 0.03f);
    f.getter->HapticWarning(XrNode::RightHand);
    // Held by reference, so impulses sent later show up in the same list. The click gives one per
    // hand, left first, and the warning adds one at once: 3.
    const auto& sent = f.t.xr->Impulses();
    ASSERT_EQ(sent.size(), 3u);
    EXPECT_EQ(sent[0].node, XrNode::LeftHand);
    EXPECT_EQ(sent[1].node, XrNode::RightHand);
    EXPECT_FLOAT_EQ(sent[1].amplitude, 0.5f);
    EXPECT_FLOAT_EQ(sent[2].amplitude, 0.9f);
    EXPECT_FLOAT_EQ(sent[2].duration, 0.01f);
    f.t.Seconds(0.05);
    EXPECT_EQ(sent.size(), 3u);
    // 0.05 + 0.06 = 0.11 seconds after the warning its second, stronger pulse has gone out; at
    // 0.05 it had not.
    f.t.Seconds(0.06);
    ASSERT_EQ(sent.size(), 4u);
    EXPECT_FLOAT_EQ(sent[3].amplitude, 1.0f);
    EXPECT_EQ(sent[3].node, XrNode::RightHand);
    EXPECT_EQ(sent[3].channel, 0u);

    f.t.xr->SetVelocity(XrNode::LeftHand, {3, 4, 0});
    // The result is the length of the vector: sqrt(9 + 16) = 5.
    EXPECT_FLOAT_EQ(f.getter->GetVelocity(XrNode::LeftHand), 5.0f);
    f.t.xr->SetVelocitySupported(XrNode::RightHand, false);
    EXPECT_FLOAT_EQ(f.getter->GetVelocity(XrNode::RightHand), 0.0f);
}

} // namespace
