/*
 * Cycles through a list of objects, keeping one active at a time. OnCreate fixes the frame count
 * and hides the whole list before showing the current frame, so objects left active in the scene
 * do not overlap it. OnUpdate then relies on that count, and a count of zero keeps it idle.
 */
#include "menu/UI_StopMotionAnimation.h"

#include "engine/base/Log.h"
#include "engine/scene/World.h"

namespace Vorn::UI {
namespace {
float FrameTime() { return eng::World::Current().GetClock().DeltaTime(); }
} // namespace

void UI_StopMotionAnimation::OnCreate() {
    if (_animationFrameObjects.empty()) {
        eng::Log::Error("List of animation frame objects is empty");
        Animate = false;
        return;
    }
    _maxNumberOfFrames = static_cast<int>(_animationFrameObjects.size());
    _currentFrame = glm::clamp(_currentFrame, 0, _maxNumberOfFrames - 1);
    for (int i = 0; i < _maxNumberOfFrames; ++i) Show(i, false);
    Show(_currentFrame, true);
}

void UI_StopMotionAnimation::Show(int frame, bool shown) {
    if (frame < 0 || frame >= static_cast<int>(_animationFrameObjects.size())) return;
    if (eng::GameObject* o = _animationFrameObjects[static_cast<std::size_t>(frame)].get()) o->SetActive(shown);
}

void UI_StopMotionAnimation::OnUpdate() {
    if (!Animate || _maxNumberOfFrames == 0) return;
    // The update that reaches the interval only adds time; the switch comes on the next one. At
    // 0.1 s and frames of 0.04 s the timer reads 0.04, 0.08, 0.12, and the fourth update switches.
    if (_timer < _animationFrequency) {
        _timer += FrameTime();
        return;
    }
    _timer = 0;
    Show(_currentFrame, false);
    _currentFrame = (_currentFrame + 1) % _maxNumberOfFrames;
    Show(_currentFrame, true);
}

} // namespace Vorn::UI
