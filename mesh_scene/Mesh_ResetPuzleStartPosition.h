#pragma once
// Puts the model in front of the player at eye height: half a second after
// it first becomes active (so that the headset has reported its height) the
// model's world position becomes (x of _startPositionTransform, y of
// _playerHead + _heightOffset, z of _startPositionTransform). The offset is
// for a model whose middle is not at its origin: the scene sets it so that
// the middle, not the origin, comes to eye height (0 for a centred model).
// Missing references: nothing moves.
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace Vorn::MeshScene {

class Mesh_ResetPuzleStartPosition final : public eng::Component {
public:
    eng::Ref<eng::GameObject> _startPositionTransform; // the start spot's marker
    eng::Ref<eng::GameObject> _playerHead;
    eng::Ref<eng::GameObject> _meshTransform;
    float _heightOffset = 0; // metres from the eyes to the model's origin

    void Reposition();
    void OnStart() override;

    static constexpr float kDelay = 0.5f; // seconds

private:
    eng::Routine ResetPosition();
};

} // namespace Vorn::MeshScene
