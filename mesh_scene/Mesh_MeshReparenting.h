#pragma once
// At the start of the portal sequence the finished model becomes a child of
// the player rig, keeping its place in the world, so that it moves with the
// player when the rig is brought back to the origin.
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace Vorn::MeshScene {

class Mesh_MeshReparenting final : public eng::Component {
public:
    eng::Ref<eng::GameObject> _xrRig;
    eng::Ref<eng::GameObject> _mesh;

    // Response to the start of the portal sequence; nothing without both.
    void OnStartPortalSequence();
};

} // namespace Vorn::MeshScene
