#pragma once
// The spinner of a menu model: turns its object about its own vertical axis
// by -(current speed x frame time) degrees each frame. Before its first frame
// it faces a random whole-degree turn (0 to 179) about the vertical and draws
// its speed: MakeRotationRandom.
#include "engine/scene/Component.h"

namespace Vorn::Menu {

class Menu_RotateTransform final : public eng::Component {
public:
    float _rotationSpeed = 0;       // degrees per second, the current speed
    float _normalRotationSpeed = 0; // the resting speed
    bool _positiveRotation = true;

    void OnSelect(float speed) { _rotationSpeed = speed; }
    void OnDeselect() { _rotationSpeed = _normalRotationSpeed; }
    // A sign (positive when a uniform draw exceeds 0.5) and a speed from
    // [_rotationSpeed - 5, _rotationSpeed + 10]: both speeds become it.
    void MakeRotationRandom();

    void OnStart() override;
    void OnUpdate() override;
};

} // namespace Vorn::Menu
