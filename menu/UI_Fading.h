#pragma once
// What the interface's fades share: the fraction of a fade reached after
// `timer` seconds of `duration`. A fade of no length (duration <= 0, or not
// a number) is complete at once: its fraction is 1, so its loop ends on the
// first step with the end colour instead of dividing by zero or never
// ending.
#include <glm/common.hpp>
#include <glm/vec4.hpp>

#include <cmath>

namespace Vorn::UI {

inline float FadeFraction(float timer, float duration) {
    if (!(duration > 0) || !std::isfinite(duration)) return 1;
    return glm::clamp(timer / duration, 0.0f, 1.0f);
}

inline glm::vec4 FadeColor(glm::vec4 from, glm::vec4 to, float timer, float duration) {
    return glm::mix(from, to, FadeFraction(timer, duration));
}

} // namespace Vorn::UI
