#include "engine/xr/DesktopXrBackend.h"

#include <gtest/gtest.h>

namespace {

using eng::XrButton;
using eng::XrNode;

// The hand panel reads the left controller's menu button: on the desk it
// must come from the left hand whichever hand the cursor drives.
TEST(DesktopMenuButton, IsTheLeftControllersWhicheverHandIsActive) {
    eng::DesktopXrBackend backend;
    for (int round = 0; round < 2; ++round) {
        eng::DesktopXrControls controls;
        controls.buttons[int(XrButton::Menu)] = true;
        controls.buttons[int(XrButton::Trigger)] = true;
        backend.Advance(controls, 1.0f / 90);
        backend.Poll(std::uint64_t(2 * round + 1));
        const XrNode active = backend.ActiveHand();
        const XrNode other = active == XrNode::LeftHand ? XrNode::RightHand : XrNode::LeftHand;
        bool menuLeft = false, menuRight = true, trigger = false, otherTrigger = true;
        ASSERT_TRUE(backend.TryGetButton(XrNode::LeftHand, XrButton::Menu, menuLeft));
        ASSERT_TRUE(backend.TryGetButton(XrNode::RightHand, XrButton::Menu, menuRight));
        backend.TryGetButton(active, XrButton::Trigger, trigger);
        backend.TryGetButton(other, XrButton::Trigger, otherTrigger);
        EXPECT_TRUE(menuLeft) << round;
        EXPECT_FALSE(menuRight) << round;
        EXPECT_TRUE(trigger) << round; // the other buttons stay on the active hand
        EXPECT_FALSE(otherTrigger) << round;

        eng::DesktopXrControls swap;
        swap.switchHand = true;
        backend.Advance(swap, 1.0f / 90);
        backend.Poll(std::uint64_t(2 * round + 2));
    }
}

} // namespace
