/*
 * Both requests take the same path: Settle() fixes the end colours, a running routine is stopped,
 * and Fade() starts from the colour reached. Show() records each colour before writing it to the
 * image, so the next fade can pick up from there. Stopping the old routine first keeps two fades
 * from writing the colour in turn.
 */
#include "menu/UI_ImageFade.h"

#include "engine/scene/World.h"
#include "menu/UI_Fading.h"

namespace Vorn::UI {

void UI_ImageFade::OnStart() { Settle(); }

// The colours are settled once, when the component starts, or by a fade
// asked for before that.
void UI_ImageFade::Settle() {
    // Without this guard OnStart would put the colour back after a fade requested earlier.
    if (m_settled) return;
    m_settled = true;
    _endColor = glm::vec4(glm::vec3(_startColor), 0);
    _currentColor = _startColor;
    if (_startTransparent) Show(_endColor);
}

void UI_ImageFade::OnDisable() {
    if (m_fade) StopRoutine(m_fade);
    m_fade = {};
}

void UI_ImageFade::FadeIn() {
    Settle();
    if (m_fade) StopRoutine(m_fade);
    m_fade = StartRoutine(Fade(_currentColor, _startColor));
}

void UI_ImageFade::FadeOut() {
    Settle();
    if (m_fade) StopRoutine(m_fade);
    m_fade = StartRoutine(Fade(_currentColor, _endColor));
}

void UI_ImageFade::Show(glm::vec4 color) {
    _currentColor = color;
    if (auto* image = _image.get()) image->color = color;
}

eng::Routine UI_ImageFade::Fade(glm::vec4 from, glm::vec4 to) {
    const float duration = _imageFadeTime;
    float timer = 0;
    // Written as a negation so that NaN is caught along with zero and negative lengths; the loop
    // below then takes no step.
    if (!(duration > 0)) Show(to);
    while (timer < duration) {
        timer += GetWorld().GetClock().DeltaTime();
        Show(FadeColor(from, to, timer, duration));
        co_await eng::NextFrame();
    }
    m_fade = {};
}

} // namespace Vorn::UI
