/*
 * Fades a line of text in and out through one routine handle that both kinds of fade share.
 * ChangeText() and DeselectText() stop the running routine before starting theirs, so two fades
 * never pull the colour in different directions. _isShowingText tells ChangeRoutine() whether old
 * words must fade out first, and _currentColor carries the colour from one fade to the next.
 */
#include "menu/UI_MenuLegendHandler.h"

#include "engine/base/Log.h"
#include "engine/scene/World.h"
#include "menu/SO_LocalizedText.h"
#include "menu/UI_Fading.h"

namespace Vorn::UI {
namespace {
float FrameTime() { return eng::World::Current().GetClock().DeltaTime(); }
} // namespace

void UI_MenuLegendHandler::OnEnable() {
    _currentColor = _transparent;
    SetColor(_transparent);
    _isShowingText = false;
}

void UI_MenuLegendHandler::OnDisable() { StopFade(); }

void UI_MenuLegendHandler::StopFade() {
    if (_fade) StopRoutine(_fade);
    _fade = {};
}

void UI_MenuLegendHandler::ChangeText(const SO_LocalizedText* localizedText) {
    if (!localizedText) {
        eng::Log::Error("Legend text not specified");
        return;
    }
    StopFade();
    _fade = StartRoutine(ChangeRoutine(localizedText->LocalText()));
}

void UI_MenuLegendHandler::DeselectText() {
    if (!_isShowingText || !_textObject) return;
    StopFade();
    _fade = StartRoutine(FadeOutRoutine());
}

void UI_MenuLegendHandler::SetColor(glm::vec4 color) {
    if (auto* text = _textObject.get()) text->color = color;
}

void UI_MenuLegendHandler::Step(glm::vec4 target, float fraction) {
    // Mixing from the colour reached makes the steps compound: fractions 0.5 and 0.5 again leave a
    // quarter of the way to go. The routines therefore set the exact target when their loop ends.
    _currentColor = glm::mix(_currentColor, target, fraction);
    SetColor(_currentColor);
}

// The text is taken by value so that the routine owns it for as long as it runs.
eng::Routine UI_MenuLegendHandler::ChangeRoutine(std::string text) {
    const float fadeIn = _fadeTime;
    const float fadeOut = _fadeTime / 5;
    float timer = 0;
    auto putIn = [&] {
        if (auto* t = _textObject.get()) t->text = text;
        _isShowingText = true;
    };
    if (!_isShowingText) {
        putIn();
    } else {
        // With _fadeTime 3 this lasts about 0.6 s. The second test matters at length zero, where 0
        // <= 0 would still let a step through.
        while (timer <= fadeOut && fadeOut > 0) {
            timer += FrameTime();
            Step(_transparent, FadeFraction(timer, fadeOut));
            co_await eng::NextFrame();
        }
        // Must come before putIn(), or the new words would appear at the opacity left over from
        // the old ones.
        _currentColor = _transparent;
        SetColor(_transparent);
        timer = 0;
        putIn();
    }
    while (timer <= fadeIn && fadeIn > 0) {
        timer += FrameTime();
        Step(_white, FadeFraction(timer, fadeIn));
        co_await eng::NextFrame();
    }
    _currentColor = _white;
    SetColor(_white);
    _fade = {};
}

eng::Routine UI_MenuLegendHandler::FadeOutRoutine() {
    const float fadeOut = _fadeTime / 5;
    float timer = 0;
    while (timer <= fadeOut && fadeOut > 0) {
        timer += FrameTime();
        Step(_transparent, FadeFraction(timer, fadeOut));
        co_await eng::NextFrame();
    }
    _currentColor = _transparent;
    SetColor(_transparent);
    // Cleared only when the fade-out is over, so a ChangeText() that interrupts it still fades the
    // old words out first.
    _isShowingText = false;
    _fade = {};
}

} // namespace Vorn::UI
