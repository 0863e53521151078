#pragma once
// Each time it is enabled, makes _windParticles a child of the player rig,
// keeping its world placement, so that the wind moves, turns and scales with
// the player. Missing references: nothing changes.
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace Vorn::MeshScene {

class Mesh_WindParticleDeparenting final : public eng::Component {
public:
    eng::Ref<eng::GameObject> _windParticles;
    eng::Ref<eng::GameObject> _xrRig;

    void OnEnable() override;
};

} // namespace Vorn::MeshScene
