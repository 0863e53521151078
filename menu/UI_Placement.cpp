/*
 * Places, turns and animates interface objects, mostly in relation to the player's head or hand.
 * The facing code goes through FaceAlong(), which takes a direction pointing from the head to the
 * object, so the object's forward axis points away from the viewer. Following, pulsing and frame
 * animation advance by the world clock on each update, while the panel is placed by a routine
 * after a delay. Objects are reached through references that are tested before use, so an unset
 * one skips the work.
 */
#include "menu/UI_Placement.h"

#include "engine/base/Log.h"
#include "engine/render/Camera.h"
#include "engine/render/CameraView.h"
#include "engine/scene/World.h"

#include <glm/gtc/quaternion.hpp>

#include <cmath>

namespace Vorn::UI {
namespace {

float FrameTime() { return eng::World::Current().GetClock().DeltaTime(); }

// Turns `o` so that its forward axis is `direction` with the world up as up;
// a direction of no length (or straight up or down) leaves it as it is.
void FaceAlong(eng::GameObject& o, glm::vec3 direction) {
    const float length = glm::length(direction);
    // The negated test also turns away a NaN length, which would otherwise spread into the
    // rotation.
    if (!(length > 1e-6f)) return;
    const glm::vec3 d = direction / length;
    // Within about 0.8 degrees of vertical the direction and the up axis are nearly parallel and
    // give no dependable sideways axis.
    if (std::abs(glm::dot(d, glm::vec3(0, 1, 0))) > 0.9999f) return;
    o.SetRotation(glm::quatLookAtLH(d, glm::vec3(0, 1, 0)));
}

// Rotation about the vertical axis only, by the yaw of `rotation`.
glm::quat YawOf(glm::quat rotation) {
    // Only x and z of the turned forward axis are used, which drops the pitch: a forward of (1, 0,
    // 0) gives atan2(1, 0), a yaw of 90 degrees. Looking straight up or down leaves both near
    // zero, so the yaw then means little.
    const glm::vec3 f = rotation * glm::vec3(0, 0, 1);
    return glm::angleAxis(std::atan2(f.x, f.z), glm::vec3(0, 1, 0));
}

} // namespace

void UI_FaceCamera::OnEnable() {
    // A camera that is already set wins over the main one. If no main camera is found, the next
    // enabling tries again.
    if (_cam) return;
    if (const eng::Camera* camera = eng::FindMainCamera(GetWorld())) _cam = &camera->Owner();
}

void UI_FaceCamera::OnUpdate() {
    if (const eng::GameObject* head = _cam.get()) FaceAlong(Owner(), Owner().Position() - head->Position());
}

void UI_FollowHandSmoothly::OnCreate() {
    if (!_movingTransform) _movingTransform = &Owner();
}

void UI_FollowHandSmoothly::OnUpdate() {
    eng::GameObject* moving = _movingTransform.get();
    const eng::GameObject* anchor = _targetTransform.get();
    if (!_input || !_input->IsMenuOpen || !moving || !anchor) {
        // Forgetting the open state here makes the next opening jump to the anchor instead of
        // gliding in from where the menu was last left.
        _isMenuOpen_ = false;
        return;
    }
    if (!_isMenuOpen_) {
        _isMenuOpen_ = true;
        moving->SetPosition(anchor->Position());
        moving->SetRotation(anchor->Rotation());
    }
    // The clamp keeps a long frame from overshooting: at speed 5 a frame of 0.02 s covers a tenth
    // of the remaining distance, while one of 0.5 s gives 2.5, cut to 1, and lands on the anchor.
    const float k = glm::clamp(FrameTime() * _followSpeed, 0.0f, 1.0f);
    moving->SetPosition(moving->Position() + (anchor->Position() - moving->Position()) * k);
    moving->SetRotation(glm::normalize(glm::slerp(moving->Rotation(), anchor->Rotation(), k)));
}

void UI_PlayerFacingPositioner::OnStart() { StartRoutine(PlaceSoon()); }

eng::Routine UI_PlayerFacingPositioner::PlaceSoon() {
    if (auto* panel = _pannel.get()) panel->SetActive(false);
    co_await eng::Seconds(0.5);
    Reposition();
    // Callbacks run while the panel is still hidden but already in place, so what they change is
    // done before it is shown. Empty entries are skipped because calling an empty std::function
    // throws.
    for (const auto& r : _onRepositioned)
        if (r) r();
    if (auto* panel = _pannel.get()) panel->SetActive(true);
}

void UI_PlayerFacingPositioner::Reposition() {
    eng::GameObject* head = _camera.get();
    eng::GameObject* panel = _pannel.get();
    if (!head || !panel) return;
    if (eng::GameObject* offset = _targetOffset.get()) {
        offset->SetPosition(head->Position());
        offset->SetRotation(YawOf(head->Rotation()));
    }
    // Read after the offset has moved, so a target parented to the offset is taken at its new
    // place. Without a target the panel keeps its own x and z and only changes height.
    const glm::vec3 target = _targetPosition ? _targetPosition->Position() : panel->Position();
    panel->SetPosition({target.x, head->Position().y, target.z});
    glm::vec3 away = panel->Position() - head->Position();
    away.y = 0;
    FaceAlong(*panel, away);
}

void UI_OscilateCanvasImagetShine::OnUpdate() {
    if (!_isActive) return;
    _timer += FrameTime();
    // Ping-pong of timer × speed between 0 and the amount.
    const float t = _timer * _speed;
    const float period = 2 * _amount;
    float alpha = 0.5f;
    if (_amount > 0) {
        const float m = std::fmod(t, period);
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

void UI_StopMotionAnimation::OnCreate() {
    if (_animationFrameObjects.empty()) {
        eng::Log::Error("List of animation frame objects is empty");
        Animate = false;
        return;
    }
    _maxNumberOfFrames = static_cast<int>(_animationFrameObjects.size());
    // A start frame outside the list is pulled to its nearest end, so the index is valid before
    // Show() and the modulo in OnUpdate use it.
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
    if (_timer < _animationFrequency) {
        _timer += FrameTime();
        return;
    }
    // Time beyond the interval is dropped rather than carried over, so a slow frame never makes
    // the animation skip images.
    _timer = 0;
    Show(_currentFrame, false);
    _currentFrame = (_currentFrame + 1) % _maxNumberOfFrames;
    Show(_currentFrame, true);
}

} // namespace Vorn::UI
