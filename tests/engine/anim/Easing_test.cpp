/*
 * Checks the easing curves both through eng::Evaluate, which picks a curve by its enumerator and
 * clamps time, and through the free functions. Loops over tables test properties that the curves
 * share, such as exact ends and In/Out symmetry, and single values pin down the formulas. Bad
 * input must give a usable number and one logged error.
 */
#include "engine/anim/Easing.h"

#include "engine/base/Log.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {

using eng::Ease;

// Written out by hand, so a new enumerator must be added here to be covered by the loops below.
constexpr Ease kAllEases[] = {
    Ease::Linear,      Ease::InQuad,     Ease::OutQuad,    Ease::InOutQuad,    Ease::InCubic,
    Ease::OutCubic,    Ease::InOutCubic, Ease::InSine,     Ease::OutSine,      Ease::InOutSine,
    Ease::InExpo,      Ease::OutExpo,    Ease::InOutExpo,  Ease::InBounce,     Ease::OutBounce,
    Ease::InOutBounce, Ease::InElastic,  Ease::OutElastic, Ease::InOutElastic,
};

TEST(Easing, EveryCurveStartsAtZeroAndEndsAtOneExactly) {
    for (Ease ease : kAllEases) {
        SCOPED_TRACE(static_cast<int>(ease));
        // Compared exactly and not within a tolerance, so that an eased value lands on its target
        // with no rounding residue.
        EXPECT_EQ(eng::Evaluate(ease, 0.0f), 0.0f);
        EXPECT_EQ(eng::Evaluate(ease, 1.0f), 1.0f);
    }
}

TEST(Easing, EvaluateClampsTimeAndMatchesTheFreeFunctions) {
    for (Ease ease : kAllEases) {
        SCOPED_TRACE(static_cast<int>(ease));
        EXPECT_EQ(eng::Evaluate(ease, -3.0f), 0.0f);
        EXPECT_EQ(eng::Evaluate(ease, 7.0f), 1.0f);
        // Infinity is clamped like any other large time, unlike NaN, which is an error.
        EXPECT_EQ(eng::Evaluate(ease, std::numeric_limits<float>::infinity()), 1.0f);
    }
    EXPECT_EQ(eng::Evaluate(Ease::OutElastic, 0.3f), eng::EaseOutElastic(0.3f));
    EXPECT_EQ(eng::Evaluate(Ease::InOutBounce, 0.3f), eng::EaseInOutBounce(0.3f));
    EXPECT_EQ(eng::Evaluate(Ease::InExpo, 0.3f), eng::EaseInExpo(0.3f));
}

// Groups the three variants of one curve so that their relations can be tested without knowing the
// formula.
struct Family {
    const char* name;
    float (*in)(float);
    float (*out)(float);
    float (*inOut)(float);
    bool inOutHalvesIn; // InOutElastic has its own period, so it is not In squeezed
};

constexpr Family kFamilies[] = {
    {"Quad", eng::EaseInQuad, eng::EaseOutQuad, eng::EaseInOutQuad, true},
    {"Cubic", eng::EaseInCubic, eng::EaseOutCubic, eng::EaseInOutCubic, true},
    {"Sine", eng::EaseInSine, eng::EaseOutSine, eng::EaseInOutSine, true},
    {"Expo", eng::EaseInExpo, eng::EaseOutExpo, eng::EaseInOutExpo, true},
    {"Bounce", eng::EaseInBounce, eng::EaseOutBounce, eng::EaseInOutBounce, true},
    {"Elastic", eng::EaseInElastic, eng::EaseOutElastic, eng::EaseInOutElastic, false},
};

TEST(Easing, OutMirrorsInAndInOutPassesHalfway) {
    for (const Family& f : kFamilies) {
        SCOPED_TRACE(f.name);
        for (int i = 0; i <= 20; ++i) {
            const float t = i / 20.0f;
            // Out is In turned by half a circle about (0.5, 0.5). For Quad at t = 0.25 that is 1 -
            // 0.75² = 0.4375.
            EXPECT_NEAR(f.out(t), 1.0f - f.in(1.0f - t), 1e-5f) << "t=" << t;
        }
        EXPECT_NEAR(f.inOut(0.5f), 0.5f, 1e-5f);
        // The first half of InOut is In squeezed into [0, 0.5].
        if (f.inOutHalvesIn) {
            // For Quad: in(0.4) = 0.16, so inOut(0.2) must be 0.08.
            EXPECT_NEAR(f.inOut(0.2f), f.in(0.4f) / 2.0f, 1e-5f);
        }
    }
}

TEST(Easing, KnownValues) {
    EXPECT_FLOAT_EQ(eng::EaseOutQuad(0.5f), 0.75f);
    EXPECT_FLOAT_EQ(eng::EaseInCubic(0.5f), 0.125f);
    EXPECT_FLOAT_EQ(eng::EaseOutBounce(0.5f), 0.765625f);
    // The end of the first arc. 2.75² is 7.5625, so the curve touches 1 here before the first
    // bounce.
    EXPECT_FLOAT_EQ(eng::EaseOutBounce(1.0f / 2.75f), 7.5625f / (2.75f * 2.75f));
    EXPECT_NEAR(eng::EaseOutSine(0.5f), std::sqrt(0.5f), 1e-6f);
    // 2^(10 · 0.5 - 10) = 2^-5 = 1/32.
    EXPECT_FLOAT_EQ(eng::EaseInExpo(0.5f), 1.0f / 32.0f);
    EXPECT_FLOAT_EQ(eng::EaseLinear(0.37f), 0.37f);
}

TEST(Easing, ElasticOvershootsAndBounceStaysInside) {
    float outMax = 0.0f, inMin = 0.0f, bounceMin = 1.0f, bounceMax = 0.0f;
    // The ends are left out because they are exactly 0 and 1; the extremes of interest lie between
    // them.
    for (int i = 1; i < 100; ++i) {
        const float t = i / 100.0f;
        outMax = std::max(outMax, eng::EaseOutElastic(t));
        inMin = std::min(inMin, eng::EaseInElastic(t));
        bounceMin = std::min(bounceMin, eng::EaseOutBounce(t));
        bounceMax = std::max(bounceMax, eng::EaseOutBounce(t));
    }
    // Code that uses elastic curves has to cope with results outside 0 to 1, whereas bounce stays
    // within them.
    EXPECT_GT(outMax, 1.05f);
    EXPECT_LT(inMin, -0.05f);
    EXPECT_GE(bounceMin, 0.0f);
    EXPECT_LE(bounceMax, 1.0f);
}

TEST(Easing, BadInputIsLoggedAndGivesANeutralValue) {
    eng::RecordingLogSink log;
    EXPECT_EQ(eng::Evaluate(Ease::OutQuad, std::numeric_limits<float>::quiet_NaN()), 0.0f);
    // An unknown enumerator returns the time unchanged, as Linear would.
    EXPECT_EQ(eng::Evaluate(static_cast<Ease>(99), 0.25f), 0.25f);
    EXPECT_EQ(log.ErrorCount(), 2);
}

} // namespace
