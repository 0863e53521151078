#pragma once
// Every frame turns its object so that its forward axis points from the
// head to the object, with the world up as up. `_cam` is the head; unset,
// the main camera's object is taken when the component is enabled.
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace Vorn::UI {

class UI_FaceCamera final : public eng::Component {
public:
    eng::Ref<eng::GameObject> _cam;
    void OnEnable() override;
    void OnUpdate() override;
};

} // namespace Vorn::UI
