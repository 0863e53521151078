/*
 * Checks how a component hides and shows a list of objects as the headset input reports focus lost
 * and regained. Each test builds a FocusScene, runs a frame, then sends the notifications by hand
 * and looks at the objects' active state. Time matters in the first test, where a loss counts only
 * once the start time in the settings has passed.
 */
#include "core/Core_FocusAwearness.h"

#include "engine/xr/XrInput.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

namespace {

using Vorn::Core::Core_FocusAwearness;

struct FocusScene {
    // The component is given a pointer to `timing`, so the settings must outlive the scene; the
    // null entry in the list must be tolerated.
    explicit FocusScene(const Vorn::MeshScene::SO_VertexAnimationSettings* timing) {
        eng::Scene& scene = t.NewScene();
        a = &scene.CreateObject("a");
        b = &scene.CreateObject("b");
        gone = &scene.CreateObject("gone");
        focus = &scene.CreateObject("focus").Add<Core_FocusAwearness>([&](Core_FocusAwearness& f) {
            f._objectsToEnable = {a, gone, nullptr, b};
            f._vertexTiming = timing;
        });
    }
    eng::XrInput& Input() { return t.world.Input(); }
    testing_support::TestWorld t;
    eng::GameObject *a, *b, *gone;
    Core_FocusAwearness* focus;
};

TEST(FocusAwearness, ALossHidesTheListedObjectsOnceThePopInIsOverAndAReturnShowsThem) {
    Vorn::MeshScene::SO_VertexAnimationSettings timing;
    timing._maxVertexStartTime = 0.5f;
    FocusScene s(&timing);
    s.t.Frame();
    s.Input().NotifyFocusLost(); // during the pop-in: nothing hides
    EXPECT_TRUE(s.a->ActiveSelf());
    EXPECT_TRUE(s.b->ActiveSelf());

    s.b->SetActive(false); // a return shows even what a loss did not hide
    s.Input().NotifyFocusAcquired();
    EXPECT_TRUE(s.b->ActiveSelf());

    // Goes past the 0.5 seconds set above.
    s.t.Seconds(0.52);
    eng::Destroy(*s.gone);
    s.t.Frame(); // the destroyed entry is empty now, and skipped
    s.Input().NotifyFocusLost();
    EXPECT_FALSE(s.a->ActiveSelf());
    EXPECT_FALSE(s.b->ActiveSelf());
    s.Input().NotifyFocusAcquired();
    EXPECT_TRUE(s.a->ActiveSelf());
    EXPECT_TRUE(s.b->ActiveSelf());
    EXPECT_EQ(s.t.log.ErrorCount(), 0);
}

TEST(FocusAwearness, WithoutTimingLossesCountAtOnceAndADisabledComponentIgnoresFocus) {
    FocusScene s(nullptr);
    s.t.Frame();
    s.Input().NotifyFocusLost();
    EXPECT_FALSE(s.a->ActiveSelf());
    s.Input().NotifyFocusAcquired();
    EXPECT_TRUE(s.a->ActiveSelf());

    // The object was shown just before, so a loss that got through would hide it.
    s.focus->SetEnabled(false);
    s.Input().NotifyFocusLost();
    EXPECT_TRUE(s.a->ActiveSelf());
    s.focus->SetEnabled(true);
    s.Input().NotifyFocusLost();
    EXPECT_FALSE(s.a->ActiveSelf());
}

} // namespace
