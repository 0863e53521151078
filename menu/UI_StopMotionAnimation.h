#pragma once
// Plays a frame-by-frame animation by showing one of its frame objects at
// a time, each for `_animationFrequency` seconds plus one display frame, in
// a loop. An empty list is logged ("List of animation frame objects is
// empty") and the animation stays off.
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

#include <vector>

namespace Vorn::UI {

class UI_StopMotionAnimation final : public eng::Component {
public:
    std::vector<eng::Ref<eng::GameObject>> _animationFrameObjects;
    float _animationFrequency = 0.1f;
    bool Animate = true;

    void OnCreate() override;
    void OnUpdate() override;
    int CurrentFrame() const { return _currentFrame; }

private:
    void Show(int frame, bool shown);
    int _currentFrame = 0;
    int _maxNumberOfFrames = 0;
    float _timer = 0;
};

} // namespace Vorn::UI
