/*
 * Keeps the state a controller is drawn with: held flags reread from input on each update, and a
 * flash level that Pulse raises and OnUpdate lowers at a steady rate to zero.
 */
#include "engine/render/ControllerVisual.h"

#include "engine/scene/World.h"
#include "engine/xr/XrInput.h"

#include <algorithm>
#include <cmath>

namespace eng {

void ControllerVisual::Pulse(float amplitude, float duration) {
    if (!std::isfinite(amplitude) || !std::isfinite(duration)) return;
    const float strength = std::clamp(amplitude, 0.0f, 1.0f);
    if (strength <= 0) return;
    // Quieter buzzes still show clearly.
    const float shown = 0.35f + 0.65f * strength;
    // A pulse weaker than what still shows is dropped along with its duration, so it cannot change
    // the fade of a stronger one.
    if (shown < m_pulse) return;
    m_pulse = shown;
    m_fadeRate = shown / std::max(duration, 0.1f);
}

void ControllerVisual::OnUpdate() {
    XrInput& input = GetWorld().Input();
    bool held = false;
    // A failed read counts as released.
    triggerHeld = input.TryGetButton(hand, XrButton::Trigger, held) && held;
    held = false;
    gripHeld = input.TryGetButton(hand, XrButton::Grip, held) && held;
    m_pulse = std::max(0.0f, m_pulse - m_fadeRate * GetWorld().GetClock().DeltaTime());
}

} // namespace eng
