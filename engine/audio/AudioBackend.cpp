/*
 * Turns a distance into a gain between 0 and 1, from a custom curve or the default falloff.
 */
#include "engine/audio/AudioBackend.h"

#include <algorithm>

namespace eng {
namespace {
float Clamp01(float v) { return v > 0.0f ? std::min(v, 1.0f) : 0.0f; } // NaN gives 0
} // namespace

float RolloffGain(float distance, float minDistance, float maxDistance, const AnimationCurve* curve) {
    if (curve && !curve->Keys().empty()) {
        const float x = maxDistance > 0.0f ? distance / maxDistance : 1.0f;
        return Clamp01(curve->Evaluate(x));
    }
    // Negated so that a NaN distance also gets full gain.
    if (!(distance > minDistance)) return 1.0f;
    // With min 1 and max 500, distance 4 gives 0.25 and distance 1000 gives 0.002.
    return Clamp01(minDistance / std::min(distance, std::max(maxDistance, minDistance)));
}

} // namespace eng
