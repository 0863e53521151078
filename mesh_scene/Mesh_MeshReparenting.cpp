/*
 * Makes one SetParent call, whose `true` keeps the world placement.
 */
#include "mesh_scene/Mesh_MeshReparenting.h"

namespace Vorn::MeshScene {

void Mesh_MeshReparenting::OnStartPortalSequence() {
    if (_mesh && _xrRig) _mesh->SetParent(_xrRig.get(), true);
}

} // namespace Vorn::MeshScene
