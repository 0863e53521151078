/*
 * Computes easing curves and selects one by enumerator. Evaluate is the guarded entry: it handles
 * NaN, clamps t and calls the matching function. The functions keep no state and check nothing but
 * the ends, where some return an exact 0 or 1 because their formula would miss it. Apart from the
 * sine, the in-out curves switch formula at t = 0.5, where both halves give 0.5.
 */
#include "engine/anim/Easing.h"

#include "engine/base/Log.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace eng {

namespace {
constexpr float kPi = std::numbers::pi_v<float>;
constexpr float kElasticFreq = 2.0f * kPi / 3.0f;
constexpr float kElasticInOutFreq = 2.0f * kPi / 4.5f;
} // namespace

float EaseLinear(float t) { return t; }

float EaseInQuad(float t) { return t * t; }
float EaseOutQuad(float t) { return 1.0f - (1.0f - t) * (1.0f - t); }
float EaseInOutQuad(float t) {
    if (t < 0.5f) return 2.0f * t * t;
    // u runs from 1 down to 0 over the second half, mirroring the first: t = 0.25 gives 0.125, and
    // t = 0.75 gives u = 0.5 and 0.875.
    const float u = -2.0f * t + 2.0f;
    return 1.0f - u * u / 2.0f;
}

float EaseInCubic(float t) { return t * t * t; }
float EaseOutCubic(float t) {
    const float u = 1.0f - t;
    return 1.0f - u * u * u;
}
float EaseInOutCubic(float t) {
    if (t < 0.5f) return 4.0f * t * t * t;
    const float u = -2.0f * t + 2.0f;
    return 1.0f - u * u * u / 2.0f;
}

// Ends that come out of sin/cos or a fused multiply-add are pinned, so f(1) = 1
// exactly with every libm and compiler.
float EaseInSine(float t) {
    if (t == 1.0f) return 1.0f;
    return 1.0f - std::cos(t * kPi / 2.0f);
}
float EaseOutSine(float t) {
    if (t == 1.0f) return 1.0f;
    return std::sin(t * kPi / 2.0f);
}
// Needs no pinned ends: the cosine is flat near 0 and pi, so the rounding error in kPi disappears
// in the result.
float EaseInOutSine(float t) { return -(std::cos(kPi * t) - 1.0f) / 2.0f; }

// Without the test, t = 0 would give 2^-10, about 0.001, instead of 0.
float EaseInExpo(float t) { return t == 0.0f ? 0.0f : std::exp2(10.0f * t - 10.0f); }
float EaseOutExpo(float t) { return t == 1.0f ? 1.0f : 1.0f - std::exp2(-10.0f * t); }
float EaseInOutExpo(float t) {
    if (t == 0.0f) return 0.0f;
    if (t == 1.0f) return 1.0f;
    if (t < 0.5f) return std::exp2(20.0f * t - 10.0f) / 2.0f;
    return (2.0f - std::exp2(-20.0f * t + 10.0f)) / 2.0f;
}

// Four parabola arcs of equal curvature. Since n is d squared, the first reaches 1 at t = 1/d, and
// each later arc starts from 1 again with a shallower dip: down to 0.75, 0.9375 and 0.984375.
float EaseOutBounce(float t) {
    constexpr float n = 7.5625f;
    constexpr float d = 2.75f;
    if (t == 1.0f) return 1.0f;
    if (t < 1.0f / d) return n * t * t;
    if (t < 2.0f / d) {
        // Moves the origin to the middle of the arc. Its edges lie 0.5/d away, where n * t * t is
        // 0.25 and the value is back at 1.
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}
float EaseInBounce(float t) { return 1.0f - EaseOutBounce(1.0f - t); }
float EaseInOutBounce(float t) {
    // Fits a whole mirrored bounce into half the range: t = 0.25 uses EaseOutBounce(0.5) =
    // 0.765625 and gives about 0.117.
    if (t < 0.5f) return (1.0f - EaseOutBounce(1.0f - 2.0f * t)) / 2.0f;
    return (1.0f + EaseOutBounce(2.0f * t - 1.0f)) / 2.0f;
}

float EaseInElastic(float t) {
    if (t == 0.0f) return 0.0f;
    if (t == 1.0f) return 1.0f;
    // The sine swings once per 0.3 of t while the power of two grows towards 1. The offset 10.75
    // makes the angle -pi/2 at t = 1, so the formula arrives at 1.
    return -std::exp2(10.0f * t - 10.0f) * std::sin((10.0f * t - 10.75f) * kElasticFreq);
}
float EaseOutElastic(float t) {
    if (t == 0.0f) return 0.0f;
    if (t == 1.0f) return 1.0f;
    return std::exp2(-10.0f * t) * std::sin((10.0f * t - 0.75f) * kElasticFreq) + 1.0f;
}
float EaseInOutElastic(float t) {
    if (t == 0.0f) return 0.0f;
    if (t == 1.0f) return 1.0f;
    // At t = 0.5 the angle is -1.125 * 2pi / 4.5 = -pi/2, so wave is -1 and the halves join at
    // 0.5.
    const float wave = std::sin((20.0f * t - 11.125f) * kElasticInOutFreq);
    if (t < 0.5f) return -(std::exp2(20.0f * t - 10.0f) * wave) / 2.0f;
    return std::exp2(-20.0f * t + 10.0f) * wave / 2.0f + 1.0f;
}

float Evaluate(Ease ease, float t) {
    // Has to come before the clamp, whose comparisons are false for NaN and would let it through.
    if (std::isnan(t)) {
        Log::Error("Easing evaluated at NaN time");
        return 0.0f;
    }
    t = std::clamp(t, 0.0f, 1.0f);
    // There is no default case, so compilers can warn about an enumerator without one; values
    // outside the enumeration drop to the error below.
    switch (ease) {
    case Ease::Linear: return EaseLinear(t);
    case Ease::InQuad: return EaseInQuad(t);
    case Ease::OutQuad: return EaseOutQuad(t);
    case Ease::InOutQuad: return EaseInOutQuad(t);
    case Ease::InCubic: return EaseInCubic(t);
    case Ease::OutCubic: return EaseOutCubic(t);
    case Ease::InOutCubic: return EaseInOutCubic(t);
    case Ease::InSine: return EaseInSine(t);
    case Ease::OutSine: return EaseOutSine(t);
    case Ease::InOutSine: return EaseInOutSine(t);
    case Ease::InExpo: return EaseInExpo(t);
    case Ease::OutExpo: return EaseOutExpo(t);
    case Ease::InOutExpo: return EaseInOutExpo(t);
    case Ease::InBounce: return EaseInBounce(t);
    case Ease::OutBounce: return EaseOutBounce(t);
    case Ease::InOutBounce: return EaseInOutBounce(t);
    case Ease::InElastic: return EaseInElastic(t);
    case Ease::OutElastic: return EaseOutElastic(t);
    case Ease::InOutElastic: return EaseInOutElastic(t);
    }
    Log::Error("Easing evaluated with an unknown curve; using linear");
    return t;
}

} // namespace eng
