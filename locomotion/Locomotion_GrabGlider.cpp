/*
 * Moves the player rig against the velocity of the single gripping hand, one step per update.
 */
#include "locomotion/Locomotion_GrabGlider.h"

#include "engine/scene/World.h"
#include "engine/xr/XrInput.h"

#include <cmath>

namespace Vorn::Locomotion {

void Locomotion_GrabGlider::OnCreate() { _playerTransform = Owner(); }

void Locomotion_GrabGlider::MovePlayer() {
    if (!_input) return;
    const bool left = _input->HandL, right = _input->HandR;
    if (left == right) return;
    MoveSingleController(left ? _controllerL : _controllerR);
}

void Locomotion_GrabGlider::MoveSingleController(eng::XrNode controller) {
    eng::GameObject* player = _playerTransform.get();
    if (!player) return;
    glm::vec3 velocity(0);
    // Leaves the zero above untouched when the device reports no velocity, so the rig stays put.
    GetWorld().Input().TryGetVelocity(controller, velocity);
    const float scale = Owner().LocalScale().x;
    // With velocity (0, 0, -1), a 0.02 s frame and scale 2, d is (0, 0, 0.04).
    const glm::vec3 d = -velocity * GetWorld().GetClock().DeltaTime() * scale;
    // A device reporting nonsense must not throw the player out of the world.
    if (!std::isfinite(d.x + d.y + d.z)) return;
    player->SetPosition(player->Position() + player->Rotation() * d);
}

} // namespace Vorn::Locomotion
