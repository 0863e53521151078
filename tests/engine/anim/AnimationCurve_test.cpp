/*
 * Checks how AnimationCurve builds, orders and evaluates its keys, including steps, clamping
 * outside the key range and bad input. A keyframe is written as time, value, in tangent, out
 * tangent, and the expected numbers follow from cubic Hermite interpolation between neighbouring
 * keys. Bad input is checked through a recording log sink, which has to exist before the curve is
 * built in order to catch the errors.
 */
#include "engine/anim/AnimationCurve.h"

#include "engine/base/Log.h"

#include <gtest/gtest.h>

#include <limits>

namespace {

using eng::AnimationCurve;
using eng::Keyframe;

// As a tangent this makes a segment hold its left value; as a key's value it is bad input.
constexpr float kInf = std::numeric_limits<float>::infinity();

struct Case {
    const char* name;
    AnimationCurve curve;
    float time;
    float expected;
};

TEST(AnimationCurve, EvaluatesTableOfCases) {
    const AnimationCurve linear = AnimationCurve::Linear(1.0f, 10.0f, 3.0f, 20.0f);
    const AnimationCurve ease = AnimationCurve::EaseInOut(0.0f, 0.0f, 2.0f, 1.0f);
    // Both segments are steps: the first through the infinite out tangent of its left key, the
    // second through the infinite in tangent of its right key. One infinite side is enough.
    const AnimationCurve step({{0.0f, 1.0f, 0.0f, kInf}, {1.0f, 5.0f}, {2.0f, 9.0f, -kInf, 0.0f}});
    // Tangents on a segment of length 2: scaled by the length they give 1 at
    // the midpoint; left unscaled they would give 0.5.
    const AnimationCurve tangents({{0.0f, 0.0f, 0.0f, 2.0f}, {2.0f, 0.0f, -2.0f, 0.0f}});

    // The ease cases follow 3u² - 2u³: time 0.2 of 2 gives u = 0.1 and 0.03 - 0.002 = 0.028. The
    // linear ones rise by 5 per unit, so time 1.5 gives 10 + 2.5.
    const Case cases[] = {
        {"linear midpoint", linear, 2.0f, 15.0f},
        {"linear quarter", linear, 1.5f, 12.5f},
        {"linear clamps before", linear, -5.0f, 10.0f},
        {"linear clamps after", linear, 30.0f, 20.0f},
        {"linear at right key", linear, 3.0f, 20.0f},
        {"reversed linear ends", AnimationCurve::Linear(3.0f, 20.0f, 1.0f, 10.0f), 1.5f, 12.5f},
        {"ease midpoint", ease, 1.0f, 0.5f},
        {"ease slow start", ease, 0.2f, 0.028f},
        {"ease slow end", ease, 1.8f, 0.972f},
        {"hermite tangents scaled", tangents, 1.0f, 1.0f},
        {"step holds left value", step, 0.99f, 1.0f},
        {"step reaches right key", step, 1.0f, 5.0f},
        {"step from right inTangent", step, 1.5f, 5.0f},
        {"single key before", AnimationCurve({{4.0f, 7.0f}}), 0.0f, 7.0f},
        {"single key after", AnimationCurve({{4.0f, 7.0f}}), 9.0f, 7.0f},
        {"constant", AnimationCurve::Constant(3.5f), -100.0f, 3.5f},
        {"empty", AnimationCurve(), 1.0f, 0.0f},
    };
    for (const Case& c : cases) {
        EXPECT_NEAR(c.curve.Evaluate(c.time), c.expected, 1e-5f) << c.name;
    }
}

TEST(AnimationCurve, EaseInOutIsFlatAtBothEnds) {
    const AnimationCurve ease = AnimationCurve::EaseInOut(0.0f, 0.0f, 1.0f, 1.0f);
    const float h = 1e-3f;
    // Near the start the curve is about 3h², so the quotient is about 0.003; a straight line would
    // give 1.
    EXPECT_LT(ease.Evaluate(h) / h, 0.01f);
    EXPECT_LT((1.0f - ease.Evaluate(1.0f - h)) / h, 0.01f);
    // Central difference around the middle, where the slope 6u - 6u² is 1.5.
    const float mid = (ease.Evaluate(0.5f + h) - ease.Evaluate(0.5f - h)) / (2.0f * h);
    EXPECT_NEAR(mid, 1.5f, 1e-2f);
}

TEST(AnimationCurve, AddKeyKeepsKeysSortedByTime) {
    AnimationCurve curve;
    curve.AddKey({2.0f, 20.0f, 10.0f, 10.0f});
    curve.AddKey({0.0f, 0.0f, 10.0f, 10.0f});
    curve.AddKey({1.0f, 10.0f, 10.0f, 10.0f});
    curve.AddKey({1.0f, 11.0f, 10.0f, 10.0f});

    ASSERT_EQ(curve.Keys().size(), 4u);
    const float expectedTimes[] = {0.0f, 1.0f, 1.0f, 2.0f};
    for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(curve.Keys()[i].time, expectedTimes[i]);
    // Equal times keep insertion order; the later key wins at and after that time.
    EXPECT_EQ(curve.Keys()[1].value, 10.0f);
    EXPECT_EQ(curve.Keys()[2].value, 11.0f);
    EXPECT_NEAR(curve.Evaluate(0.5f), 5.0f, 1e-5f);
    EXPECT_NEAR(curve.Evaluate(1.0f), 11.0f, 1e-5f);
    // Runs from the later key's 11 to 20. The equal tangents cancel at the midpoint, leaving (11 +
    // 20) / 2 = 15.5.
    EXPECT_NEAR(curve.Evaluate(1.5f), 15.5f, 1e-5f);

    const AnimationCurve fromVector({{2.0f, 20.0f}, {0.0f, 0.0f}, {1.0f, 10.0f}});
    EXPECT_EQ(fromVector.Keys().front().time, 0.0f);
    EXPECT_EQ(fromVector.Keys().back().time, 2.0f);
}

TEST(AnimationCurve, BadKeysAreLoggedAndNeverPoisonTheCurve) {
    eng::RecordingLogSink log;
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Three errors for three bad keys: the NaN time and the infinite value drop their keys, while
    // the last key is kept with both tangents set to 0.
    AnimationCurve curve({{0.0f, 1.0f}, {nan, 5.0f}, {1.0f, kInf}, {2.0f, 3.0f, nan, nan}});
    EXPECT_EQ(log.ErrorCount(), 3);
    ASSERT_EQ(curve.Keys().size(), 2u);
    EXPECT_EQ(curve.Keys()[1].inTangent, 0.0f);
    EXPECT_EQ(curve.Keys()[1].outTangent, 0.0f);
    EXPECT_NEAR(curve.Evaluate(1.0f), 2.0f, 1e-5f);

    log.Clear();
    // A NaN time gives the first key's value.
    EXPECT_EQ(curve.Evaluate(nan), 1.0f);
    // Both ends lie at time 1, so no line can be drawn; one key with the end value 4 remains. This
    // and the NaN time above make the two errors.
    const AnimationCurve degenerate = AnimationCurve::Linear(1.0f, 0.0f, 1.0f, 4.0f);
    EXPECT_EQ(log.ErrorCount(), 2);
    ASSERT_EQ(degenerate.Keys().size(), 1u);
    EXPECT_EQ(degenerate.Evaluate(0.0f), 4.0f);
}

} // namespace
