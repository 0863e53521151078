#pragma once
// The floater of a menu object: from where it stands when it starts, it
// drifts to one random point after another in its local XY plane, never in
// depth. Whenever no tween runs on its object it tweens the local position to
// start + (dx, dy, 0), each of dx and dy drawn from [min, max] distance with
// a random sign (dx's draws first), over a duration drawn from [min, max]
// time, ease-in-out sine. Runs until the component goes.
#include "engine/scene/Component.h"

#include <glm/vec3.hpp>

namespace Vorn::Menu {

class Menu_MakeObjectFloatRandomely final : public eng::Component {
public:
    float _minfloatingTime = 15;
    float _maxfloatingTime = 25;
    float _minFloatingDistance = 0.05f;
    float _maxFloatingDistance = 0.1f;
    glm::vec3 _startPosition{0};

    void OnStart() override;

private:
    eng::Routine Float();
};

} // namespace Vorn::Menu
