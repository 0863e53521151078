#pragma once
// Small components that place and animate interface objects relative to the
// player (each is one class; they share this header because each is a few
// lines).
//
// UI_FaceCamera: every frame turns its object so that its forward axis
//   points from the head to the object, world up as up. `_cam` is the head;
//   unset, the main camera's object is taken when enabled.
// UI_FollowHandSmoothly: while the hand menu is open, the moving object
//   trails its anchor with a first-order lag of about 1 / `_followSpeed` s;
//   on the first open frame it is put exactly on the anchor.
// UI_PlayerFacingPositioner: hides the panel, waits 0.5 s, puts it at eye
//   height at `_targetPosition`'s x and z (a child of `_targetOffset`, which
//   is put at the head and turned by its yaw), facing horizontally away from
//   the head, then runs `_onRepositioned` and shows the panel.
// UI_OscilateCanvasImagetShine: pulses an image's alpha between 0.5 and
//   0.5 + `_amount` (shown as half to fully opaque); switched off, the alpha
//   is 0.2.
// UI_StopMotionAnimation: shows one of its frame objects at a time, each
//   for `_animationFrequency` s plus a display frame, in a loop. An empty
//   list is logged ("List of animation frame objects is empty") and the
//   animation stays off.
#include "core/SO_Input.h"
#include "engine/render/WorldImage.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

#include <glm/vec4.hpp>

#include <functional>
#include <vector>

namespace Vorn::UI {

class UI_FaceCamera final : public eng::Component {
public:
    eng::Ref<eng::GameObject> _cam;
    void OnEnable() override;
    void OnUpdate() override;
};

class UI_FollowHandSmoothly final : public eng::Component {
public:
    eng::Ref<eng::GameObject> _targetTransform;
    eng::Ref<eng::GameObject> _movingTransform;
    const Vorn::Core::SO_Input* _input = nullptr;
    float _followSpeed = 4;

    void OnCreate() override;
    void OnUpdate() override;

private:
    bool _isMenuOpen_ = false;
};

class UI_PlayerFacingPositioner final : public eng::Component {
public:
    eng::Ref<eng::GameObject> _targetPosition;
    eng::Ref<eng::GameObject> _targetOffset;
    eng::Ref<eng::GameObject> _pannel;
    eng::Ref<eng::GameObject> _camera;
    std::vector<std::function<void()>> _onRepositioned;

    void OnStart() override;
    void Reposition();

private:
    eng::Routine PlaceSoon();
};

class UI_OscilateCanvasImagetShine final : public eng::Component {
public:
    float _speed = 10;
    float _amount = 2;
    bool _isActive = true;
    eng::Ref<eng::WorldImage> _image;
    glm::vec4 _imageColor{1, 1, 1, 1};

    void OnUpdate() override;
    void SetActivation(bool state);

private:
    float _timer = 0;
};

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
