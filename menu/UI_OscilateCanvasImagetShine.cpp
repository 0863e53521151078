/*
 * Drives an image's alpha from an accumulated timer while active; SetActivation(false) writes the
 * resting alpha itself, since OnUpdate returns early from then on.
 */
#include "menu/UI_OscilateCanvasImagetShine.h"

#include "engine/scene/World.h"

#include <cmath>

namespace Vorn::UI {
namespace {
float FrameTime() { return eng::World::Current().GetClock().DeltaTime(); }
} // namespace

void UI_OscilateCanvasImagetShine::OnUpdate() {
    if (!_isActive) return;
    _timer += FrameTime();
    // Ping-pong of timer × speed between 0 and the amount.
    const float t = _timer * _speed;
    const float period = 2 * _amount;
    float alpha = 0.5f;
    if (_amount > 0) {
        const float m = std::fmod(t, period);
        // With speed 10 and amount 2, a timer of 0.3 gives t = 3 and m = 3; that is past the
        // amount, so it counts back to 4 - 3 = 1 and alpha is 1.5.
        alpha += m <= _amount ? m : period - m;
    }
    _imageColor.a = alpha;
    if (auto* image = _image.get()) image->color = _imageColor;
}

void UI_OscilateCanvasImagetShine::SetActivation(bool state) {
    _isActive = state;
    if (state) return;
    _imageColor.a = 0.2f;
    if (auto* image = _image.get()) image->color = _imageColor;
}

} // namespace Vorn::UI
