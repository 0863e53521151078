#pragma once
// Keeps a particle effect the same size relative to the player at any zoom:
// each frame its object's local scale becomes _playerScale × kScale on every
// axis (the particle system scales its particles with the object's world
// scale). No _playerScale: scale 1 × kScale.
#include "blackboard/ValueVariables.h"
#include "engine/scene/Component.h"

namespace Vorn::MeshScene {

class Mesh_ResizeParticle final : public eng::Component {
public:
    FloatVariable* _playerScale = nullptr;

    static constexpr float kScale = 0.3f; // the effects are authored at this scale's inverse

    void OnUpdate() override;
};

} // namespace Vorn::MeshScene
