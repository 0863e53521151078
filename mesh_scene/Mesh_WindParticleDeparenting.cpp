#include "mesh_scene/Mesh_WindParticleDeparenting.h"

namespace Vorn::MeshScene {

void Mesh_WindParticleDeparenting::OnEnable() {
    eng::GameObject* wind = _windParticles.get();
    eng::GameObject* rig = _xrRig.get();
    // A rig under the wind would make a loop of parents.
    if (!wind || !rig || wind == rig || rig->IsDescendantOf(*wind)) return;
    wind->SetParent(rig, true);
}

} // namespace Vorn::MeshScene
