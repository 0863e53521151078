#pragma once
// A keyframed float curve, as authoring tools store them. Keys are kept
// sorted by time; keys with equal times keep the order they were added in,
// and at exactly that time the curve takes the later key's value.
//
// Between two neighbouring keys the curve is a cubic Hermite segment that
// leaves the left key along its outTangent and arrives at the right key along
// its inTangent. Tangents are slopes (value per unit of time), so a tangent
// equal to (v1 - v0) / (t1 - t0) on both ends draws a straight line. An
// infinite tangent (either sign) on either end of a segment makes it a step:
// the curve holds the left key's value until the right key's time.
//
// Outside the keys the curve clamps to the first and last values. An empty
// curve evaluates to 0, a curve with one key to that key's value.
#include <vector>

namespace eng {

struct Keyframe {
    float time;
    float value;
    float inTangent = 0.0f;
    float outTangent = 0.0f;
};

class AnimationCurve {
public:
    AnimationCurve() = default;
    // Takes keys in any order; each goes through AddKey.
    explicit AnimationCurve(std::vector<Keyframe> keys);

    // Inserts a key at its place in time. A key whose time or value is not
    // finite is rejected with a logged error; a NaN tangent is logged and
    // replaced by 0.
    void AddKey(Keyframe key);

    // The curve's value at `time`. A NaN time logs an error and gives the
    // first key's value (0 when there are no keys).
    float Evaluate(float time) const;

    const std::vector<Keyframe>& Keys() const { return m_keys; }

    // A straight line from (t0, v0) to (t1, v1): both tangents are its slope.
    // The ends may come in either order; equal times log an error and give a
    // single key (t0, v1).
    static AnimationCurve Linear(float t0, float v0, float t1, float v1);
    // Smooth from (t0, v0) to (t1, v1), flat at both ends (zero tangents).
    // Equal times are handled as in Linear.
    static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);
    // A single key at time 0: `value` everywhere.
    static AnimationCurve Constant(float value);

private:
    std::vector<Keyframe> m_keys;
};

} // namespace eng
