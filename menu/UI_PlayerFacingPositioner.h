#pragma once
// When it first becomes active: hides the panel, waits 0.5 s, then
// Reposition(): `_targetOffset` goes to the head, turned by its yaw only;
// the panel goes to `_targetPosition`'s x and z at the head's height, facing
// horizontally away from the head (upright, whatever the head's pitch);
// then `_onRepositioned` runs and the panel is shown.
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

#include <functional>
#include <vector>

namespace Vorn::UI {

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

} // namespace Vorn::UI
