/*
 * Builds and samples keyframed curves. Keys enter through AddKey, also those from the constructor
 * and the factory functions, so m_keys is sorted and holds no non-finite time or value and no NaN
 * tangent. Evaluate depends on that order for its binary search. The factories only choose keys
 * and tangents.
 */
#include "engine/anim/AnimationCurve.h"

#include "engine/base/Log.h"

#include <algorithm>
#include <cmath>

namespace eng {

AnimationCurve::AnimationCurve(std::vector<Keyframe> keys) {
    m_keys.reserve(keys.size());
    for (const Keyframe& key : keys) AddKey(key);
}

void AnimationCurve::AddKey(Keyframe key) {
    if (!std::isfinite(key.time) || !std::isfinite(key.value)) {
        Log::Error("AnimationCurve key rejected: time and value must be finite");
        return;
    }
    // Only NaN is replaced; infinite tangents must pass, because Evaluate reads them as steps.
    if (std::isnan(key.inTangent) || std::isnan(key.outTangent)) {
        Log::Error("AnimationCurve key has a NaN tangent; using 0");
        if (std::isnan(key.inTangent)) key.inTangent = 0.0f;
        if (std::isnan(key.outTangent)) key.outTangent = 0.0f;
    }
    // Finds the place behind keys of equal time: adding time 1 to keys at 0, 1 and 2 inserts at
    // index 2.
    const auto at = std::upper_bound(m_keys.begin(), m_keys.end(), key.time,
                                     [](float time, const Keyframe& k) { return time < k.time; });
    m_keys.insert(at, key);
}

float AnimationCurve::Evaluate(float time) const {
    if (m_keys.empty()) return 0.0f;
    if (std::isnan(time)) {
        Log::Error("AnimationCurve evaluated at NaN time");
        return m_keys.front().value;
    }
    // Besides clamping, these two tests settle infinite times and one-key curves. They also
    // guarantee that the search below finds a key that is neither the first nor past the end, so
    // both right and right - 1 can be dereferenced.
    if (time < m_keys.front().time) return m_keys.front().value;
    if (time >= m_keys.back().time) return m_keys.back().value;

    // The first key strictly after `time`; its predecessor starts the segment,
    // so the segment never has zero length.
    const auto right =
        std::upper_bound(m_keys.begin(), m_keys.end(), time, [](float t, const Keyframe& k) { return t < k.time; });
    const Keyframe& k1 = *right;
    const Keyframe& k0 = *(right - 1);
    // Has to precede the polynomial, where an infinite tangent times a zero weight would give NaN.
    if (std::isinf(k0.outTangent) || std::isinf(k1.inTangent)) return k0.value;

    // The weights work on s in [0, 1), so tangents, being slopes over time, are scaled by dt. For
    // flat keys (0, 0) and (2, 4) at time 1, s is 0.5, h00 and h01 are both 0.5, and the result is
    // 2.
    const float dt = k1.time - k0.time;
    const float s = (time - k0.time) / dt;
    const float s2 = s * s;
    const float s3 = s2 * s;
    const float h00 = 2.0f * s3 - 3.0f * s2 + 1.0f;
    const float h10 = s3 - 2.0f * s2 + s;
    const float h01 = -2.0f * s3 + 3.0f * s2;
    const float h11 = s3 - s2;
    return h00 * k0.value + h10 * k0.outTangent * dt + h01 * k1.value + h11 * k1.inTangent * dt;
}

namespace {
AnimationCurve TwoKeys(float t0, float v0, float t1, float v1, float slope) {
    if (t0 == t1) {
        Log::Error("AnimationCurve between two keys at the same time; keeping one key");
        return AnimationCurve({{t0, v1}});
    }
    return AnimationCurve({{t0, v0, slope, slope}, {t1, v1, slope, slope}});
}
} // namespace

AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
    // Equal times are tested here to avoid dividing by zero; TwoKeys then reports them. Swapped
    // ends give the same slope: (2, 4) to (0, 0) is -4 / -2 = 2.
    const float slope = t0 == t1 ? 0.0f : (v1 - v0) / (t1 - t0);
    return TwoKeys(t0, v0, t1, v1, slope);
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
    return TwoKeys(t0, v0, t1, v1, 0.0f);
}

AnimationCurve AnimationCurve::Constant(float value) { return AnimationCurve({{0.0f, value}}); }

} // namespace eng
