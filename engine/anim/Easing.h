#pragma once
// Easing curves: each maps normalised time t in [0, 1] to an eased fraction,
// with f(0) = 0 and f(1) = 1 exactly. Between the ends a curve may leave
// [0, 1] where its shape does (elastic curves overshoot; InBounce and
// InOutBounce stay inside). The formulas are the usual ones (Penner's, in
// the form easings.net gives them); every Out curve mirrors its In curve,
// Out(t) = 1 - In(1 - t), and every InOut curve passes 0.5 at t = 0.5.
//
// The free functions do not clamp: outside [0, 1] they extrapolate their
// formula. Evaluate() clamps t first and is what tweens call.

namespace eng {

float EaseLinear(float t);

float EaseInQuad(float t);
float EaseOutQuad(float t);
float EaseInOutQuad(float t);

float EaseInCubic(float t);
float EaseOutCubic(float t);
float EaseInOutCubic(float t);

float EaseInSine(float t);
float EaseOutSine(float t);
float EaseInOutSine(float t);

float EaseInExpo(float t);
float EaseOutExpo(float t);
float EaseInOutExpo(float t);

float EaseInBounce(float t);
float EaseOutBounce(float t);
float EaseInOutBounce(float t);

float EaseInElastic(float t);
float EaseOutElastic(float t);
float EaseInOutElastic(float t);

enum class Ease {
    Linear,
    InQuad,
    OutQuad,
    InOutQuad,
    InCubic,
    OutCubic,
    InOutCubic,
    InSine,
    OutSine,
    InOutSine,
    InExpo,
    OutExpo,
    InOutExpo,
    InBounce,
    OutBounce,
    InOutBounce,
    InElastic,
    OutElastic,
    InOutElastic,
};

// The curve `ease` at t clamped to [0, 1]. A NaN t, or a value that is not
// one of the enumerators, logs an error; a NaN t then gives 0 and an unknown
// curve falls back to linear.
float Evaluate(Ease ease, float t);

} // namespace eng
