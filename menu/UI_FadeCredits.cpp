/*
 * Runs a credits page as one coroutine that writes a single colour to every listed text and image
 * on each step. OnStart makes them transparent first, so the fade-in begins from nothing.
 */
#include "menu/UI_FadeCredits.h"

#include "engine/scene/World.h"
#include "menu/UI_Fading.h"

namespace Vorn::UI {
namespace {
const glm::vec4 kWhite{1, 1, 1, 1};

void Invoke(const std::vector<std::function<void()>>& responses) {
    for (const auto& r : responses)
        if (r) r();
}
} // namespace

void UI_FadeCredits::OnStart() {
    SetAll(_transparent);
    StartRoutine(Page());
}

void UI_FadeCredits::FadeIn() { StartRoutine(Page()); }

void UI_FadeCredits::SetAll(glm::vec4 color) {
    for (const auto& t : _textsToFade)
        if (auto* text = t.get()) text->color = color;
    for (const auto& i : _imagesToFade)
        if (auto* image = i.get()) image->color = color;
}

eng::Routine UI_FadeCredits::Page() {
    const float duration = _fadeTime;
    float timer = 0;
    if (!(duration > 0)) SetAll(kWhite);
    while (timer < duration) {
        // The time is added before the colour is set, so the last step lands exactly on white:
        // with a duration of 3 and a timer of 3.01, FadeFraction clamps to 1.
        timer += GetWorld().GetClock().DeltaTime();
        SetAll(FadeColor(_transparent, kWhite, timer, duration));
        co_await eng::NextFrame();
    }
    co_await eng::Seconds(_creditsLengh);
    Invoke(_onStartFadeOut);
    timer = 0;
    if (!(duration > 0)) SetAll(_transparent);
    while (timer < duration) {
        timer += GetWorld().GetClock().DeltaTime();
        SetAll(FadeColor(kWhite, _transparent, timer, duration));
        co_await eng::NextFrame();
    }
    Invoke(_onCompleteFadeOut);
}

} // namespace Vorn::UI
