/*
 * Moves an object to its anchor's pose, exactly on the first open frame and by a fraction of the
 * remaining gap on later ones.
 */
#include "menu/UI_FollowHandSmoothly.h"

#include "engine/scene/World.h"

#include <glm/gtc/quaternion.hpp>

namespace Vorn::UI {
namespace {
float FrameTime() { return eng::World::Current().GetClock().DeltaTime(); }
} // namespace

void UI_FollowHandSmoothly::OnCreate() {
    if (!_movingTransform) _movingTransform = &Owner();
}

void UI_FollowHandSmoothly::OnUpdate() {
    eng::GameObject* moving = _movingTransform.get();
    const eng::GameObject* anchor = _targetTransform.get();
    if (!_input || !_input->IsMenuOpen || !moving || !anchor) {
        _isMenuOpen_ = false;
        return;
    }
    if (!_isMenuOpen_) {
        _isMenuOpen_ = true;
        moving->SetPosition(anchor->Position());
        moving->SetRotation(anchor->Rotation());
    }
    // At a speed of 4 and a frame of 0.02 s, k is 0.08; the clamp keeps a 0.5 s frame (k = 2) from
    // overshooting the anchor.
    const float k = glm::clamp(FrameTime() * _followSpeed, 0.0f, 1.0f);
    moving->SetPosition(moving->Position() + (anchor->Position() - moving->Position()) * k);
    moving->SetRotation(glm::normalize(glm::slerp(moving->Rotation(), anchor->Rotation(), k)));
}

} // namespace Vorn::UI
