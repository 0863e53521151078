/*
 * Starting the component launches a single wait, after which Reposition places the model once.
 */
#include "mesh_scene/Mesh_ResetPuzleStartPosition.h"

namespace Vorn::MeshScene {

void Mesh_ResetPuzleStartPosition::OnStart() { StartRoutine(ResetPosition()); }

eng::Routine Mesh_ResetPuzleStartPosition::ResetPosition() {
    co_await eng::Seconds(kDelay);
    Reposition();
}

void Mesh_ResetPuzleStartPosition::Reposition() {
    eng::GameObject* marker = _startPositionTransform.get();
    eng::GameObject* head = _playerHead.get();
    eng::GameObject* model = _meshTransform.get();
    if (!marker || !head || !model) return;
    const glm::vec3 spot = marker->Position();
    // With the head at y 1.6 and an offset of -0.2, the model's origin lands at 1.4.
    model->SetPosition({spot.x, head->Position().y + _heightOffset, spot.z});
}

} // namespace Vorn::MeshScene
