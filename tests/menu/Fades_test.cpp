/*
 * Drives two fading components by the simulated clock and reads the colours they leave on an image
 * or a text. The image fade is run both ways through calls to FadeIn and FadeOut, including a
 * change of direction midway and lengths of zero or less. The credits page needs no call: it
 * starts with its scene and goes through appearing, staying and leaving by itself. Each case
 * builds a world of its own, so times count from zero.
 */
#include "engine/render/TextMesh.h"
#include "engine/render/WorldImage.h"
#include "menu/UI_FadeCredits.h"
#include "menu/UI_ImageFade.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

namespace {

using Vorn::UI::UI_FadeCredits;
using Vorn::UI::UI_ImageFade;

// One image with its fade, both owned by the world in t; the pointers are good only as long as
// that world lives.
struct ImageScene {
    explicit ImageScene(float fadeTime) {
        eng::GameObject& o = t.NewScene().CreateObject("image");
        image = &o.Add<eng::WorldImage>();
        fade = &o.Add<UI_ImageFade>([&](UI_ImageFade& f) {
            f._image = image;
            f._imageFadeTime = fadeTime;
            f._startColor = {1, 0.5f, 0.25f, 1};
            f._startTransparent = true;
        });
        t.Frame(); // starts: hidden
    }
    testing_support::TestWorld t;
    eng::WorldImage* image;
    UI_ImageFade* fade;
};

TEST(ImageFade, FadesInLinearlyAndAFadeOutMidwayTakesTheWholeTimeFromWhereItStood) {
    ImageScene s(2);
    EXPECT_EQ(s.image->color, glm::vec4(1, 0.5f, 0.25f, 0));
    s.fade->FadeIn();
    s.t.Seconds(1.0);
    EXPECT_NEAR(s.image->color.a, 0.5f, 0.01f);
    s.fade->FadeOut();
    s.t.Seconds(1.0);
    EXPECT_NEAR(s.image->color.a, 0.25f, 0.01f); // half of the full 2 s, from 0.5
    // The extra 0.02 s carries the fade past its end despite frame rounding, so the colour can be
    // compared exactly.
    s.t.Seconds(1.02);
    EXPECT_EQ(s.image->color, glm::vec4(1, 0.5f, 0.25f, 0));
    s.fade->FadeIn();
    s.t.Seconds(2.02);
    EXPECT_EQ(s.image->color, glm::vec4(1, 0.5f, 0.25f, 1));
}

TEST(ImageFade, AFadeOfNoLengthReachesItsColourAtOnce) {
    // No frame runs between a call and its check, so the colour has to be set within the call
    // itself.
    for (float time : {0.0f, -1.0f}) {
        ImageScene s(time);
        s.fade->FadeIn();
        EXPECT_EQ(s.image->color.a, 1) << time;
        s.fade->FadeOut();
        EXPECT_EQ(s.image->color.a, 0) << time;
    }
}

TEST(FadeCredits, APageAppearsStaysAndGoesWithItsResponsesOnTime) {
    testing_support::TestWorld t;
    eng::GameObject& o = t.NewScene().CreateObject("page");
    auto& text = o.Add<eng::TextMesh>();
    auto& image = o.Add<eng::WorldImage>();
    // Stays at -1 if the response never runs, which fails the time checks below.
    double startedFadeOut = -1, completed = -1;
    o.Add<UI_FadeCredits>([&](UI_FadeCredits& page) {
        page._textsToFade = {&text};
        page._imagesToFade = {&image};
        page._fadeTime = 1;
        // The time the page stays, not its whole length: the fade-out starts at 1 + 4 = 5 s and is
        // complete at 5 + 1 = 6 s.
        page._creditsLengh = 4;
        page._onStartFadeOut = {[&] { startedFadeOut = t.world.GetClock().Time(); }};
        page._onCompleteFadeOut = {[&] { completed = t.world.GetClock().Time(); }};
    });
    t.Frame();
    EXPECT_LT(text.color.a, 0.02f); // from transparent
    t.Seconds(0.5);
    EXPECT_NEAR(text.color.a, 0.5f, 0.02f);
    EXPECT_EQ(image.color, text.color);
    t.Seconds(1);
    EXPECT_EQ(text.color, glm::vec4(1));
    t.Seconds(5);
    EXPECT_NEAR(startedFadeOut, 5.0, 0.05);
    EXPECT_NEAR(completed, 6.0, 0.05);
    EXPECT_EQ(text.color.a, 0);
    EXPECT_EQ(image.color.a, 0);
}

} // namespace
