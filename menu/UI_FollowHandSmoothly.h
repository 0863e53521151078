#pragma once
// While the hand menu is open (IsMenuOpen), the moving object trails its
// anchor with a first-order lag of about 1 / `_followSpeed` seconds; on the
// first open frame it is put exactly on the anchor, so each opening starts
// there. `_movingTransform` unset: its own object.
#include "core/SO_Input.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace Vorn::UI {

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

} // namespace Vorn::UI
