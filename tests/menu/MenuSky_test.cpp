// The menu side's sky fades: timings, curves and where each ends.
#include "engine/render/SkyMaterial.h"
#include "menu/MenuSky.h"
#include "menu/SO_MenuSkyColor.h"
#include "menu/SO_ObjectSceneSettings.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

namespace {

using testing_support::TestWorld;
using Vorn::Menu::FunctionInvokingType;

constexpr glm::vec4 kBlack{0, 0, 0, 1}, kBlue{0, 0, 1, 1}, kRed{1, 0, 0, 1}, kWhite{1, 1, 1, 1};

// Channels are compared one by one, so a failure names the channel that is off. A tolerance of 0
// accepts no difference at all, which is how the black checks below are made.
void ExpectNear(glm::vec4 a, glm::vec4 b, float tolerance, const char* what) {
    for (int i = 0; i < 4; ++i) EXPECT_NEAR(a[i], b[i], tolerance) << what << " channel " << i;
}

TEST(MenuSky, TheResetterEasesOutToTheMenuColoursAndItsMiddleIsTheTopTowardsWhite) {
    TestWorld t(0.01f);
    Vorn::Menu::SO_ObjectSceneSettings settings; // SkyChangeTime 3, MidSkyBrightness 0.3
    Vorn::Menu::SO_MenuSkyColor menu;
    menu.SkyColorTop = kBlue;
    menu.SkyColorBottom = kRed;
    auto sky = eng::MakeSkyMaterial(kWhite, kWhite, kWhite);
    eng::Scene& s = t.NewScene();
    s.CreateObject("sky").Add<Vorn::Menu::Menu_SkyResetter>([&](auto& r) {
        r._menuSkySettings = &menu;
        r._sceneSettings = &settings;
        r._skyMaterial = sky;
    });
    // An ease-out with a 75 % change at half time fits 1 - (1 - 0.5)^2 = 0.75, so white to blue
    // should read about (0.25, 0.25, 1, 1) here.
    t.Seconds(1.5); // half the time: 75 % of the change
    ExpectNear(sky->GetColor("_ColorT"), glm::mix(kWhite, kBlue, 0.75f), 0.01f, "top at half time");
    // This brings the total to 3.1 s, just past the 3 s change, so the end colours can be held to
    // 1e-6.
    t.Seconds(1.6);
    ExpectNear(sky->GetColor("_ColorT"), kBlue, 1e-6f, "top");
    // The middle is derived from the top: blue taken 0.3 of the way to white lifts red and green
    // from 0 to 0.3 and leaves blue at 1.
    ExpectNear(sky->GetColor("_ColorM"), {0.3f, 0.3f, 1, 1}, 1e-6f, "middle");
    ExpectNear(sky->GetColor("_ColorB"), kRed, 1e-6f, "bottom");
}

TEST(MenuSky, TheChangerMovesEachBandFromWhereItIsAndEndsOnTheMenuColours) {
    TestWorld t(0.01f);
    Vorn::Menu::SO_ObjectSceneSettings settings;
    Vorn::Menu::SO_MenuSkyColor menu;
    menu.SkyColorTop = kBlue;
    menu.SkyColorBottom = kRed;
    auto sky = eng::MakeSkyMaterial(kWhite, kWhite, kWhite);
    t.NewScene().CreateObject("sky").Add<Vorn::Menu::Menu_SkyChanger>([&](auto& c) {
        c._sceneSettings = &settings;
        c._menuSkyColor = &menu;
        c._skyMaterial = sky;
    });
    // A straight blend from white to blue would leave red at 0.5 after half of the 3 s, so a bound
    // of 0.4 tells the two apart without fixing the exact curve.
    t.Seconds(1.5);
    // Each frame starts from the band's present colour: past the linear half way by now.
    EXPECT_LT(sky->GetColor("_ColorT").r, 0.4f);
    t.Seconds(1.6);
    ExpectNear(sky->GetColor("_ColorT"), kBlue, 1e-6f, "top");
    ExpectNear(sky->GetColor("_ColorM"), {0.3f, 0.3f, 1, 1}, 1e-6f, "middle");
    ExpectNear(sky->GetColor("_ColorB"), kRed, 1e-6f, "bottom");
}

TEST(MenuSky, TheLoadingSkyIsBlackUntilItsModeStartsItsFadeThenEndsOnItsColours) {
    struct Case {
        FunctionInvokingType mode;
        double blackUntil; // seconds the sky stays black (< 0: until ChangeSky is called)
    } cases[] = {{FunctionInvokingType::WaitForTimer, 5},
                 {FunctionInvokingType::Imediately, 0},
                 {FunctionInvokingType::InvokeFunction, -1}};
    for (const Case& c : cases) {
        TestWorld t(0.01f);
        auto sky = eng::MakeSkyMaterial(kWhite, kWhite, kWhite);
        eng::Scene& s = t.NewScene();
        auto& handler = s.CreateObject("sky").Add<Vorn::Menu::Menu_LoadSceneSkyHandler>([&](auto& h) {
            h._howToChangeSky = c.mode;
            h._topColor = kBlue;
            h._middleColor = kWhite;
            h._bottomColor = kRed;
            h._skyMaterial = sky;
        });
        // The material was made white and no time has passed yet, so black here can only come from
        // creating the handler.
        ExpectNear(sky->GetColor("_ColorM"), kBlack, 0, "black at creation");
        if (c.blackUntil > 0) {
            t.Seconds(c.blackUntil - 0.05);
            ExpectNear(sky->GetColor("_ColorT"), kBlack, 0, "black while waiting");
        }
        if (c.blackUntil < 0) {
            // Ten seconds is twice the timer case's wait, so a fade started by that timer would
            // show up here.
            t.Seconds(10);
            ExpectNear(sky->GetColor("_ColorT"), kBlack, 0, "black until called");
            handler.ChangeSky();
        }
        // The earlier wait stopped at 4.95 s; these last 0.05 s reach the 5 s mark, so the next
        // step measures from the start of the fade in each mode.
        if (c.blackUntil > 0) t.Seconds(0.05);
        t.Seconds(0.75); // a quarter of the 3 s ease-in-out sine: (1 - cos(pi / 4)) / 2 of the way
        ExpectNear(sky->GetColor("_ColorT"), glm::mix(kBlack, kBlue, 0.1464f), 0.02f, "a quarter in");
        // 0.75 + 2.4 = 3.15 s, past the end of the 3 s fade.
        t.Seconds(2.4);
        ExpectNear(sky->GetColor("_ColorT"), kBlue, 1e-6f, "top");
        ExpectNear(sky->GetColor("_ColorB"), kRed, 1e-6f, "bottom");
    }
}

} // namespace
