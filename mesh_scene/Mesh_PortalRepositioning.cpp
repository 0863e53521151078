/*
 * Uses the markers once to find the spot ahead of the camera, then sets the portal there, turns it
 * and ties it to the rig. The references it cannot do without are checked before anything moves,
 * so a refused call changes nothing.
 */
#include "mesh_scene/Mesh_PortalRepositioning.h"

#include "engine/base/Log.h"
#include "engine/scene/Tween.h"
#include "engine/scene/World.h"

#include <glm/geometric.hpp>

namespace Vorn::MeshScene {

void Mesh_PortalRepositioning::OnStartPortalScene() {
    eng::GameObject* portal = _portal.get();
    eng::GameObject* camera = _camera.get();
    eng::GameObject* offset = _portalTargetOffset.get();
    eng::GameObject* target = _portalTarget.get();
    if (!portal || !camera || !offset || !target || offset->IsDestroyPending()) {
        eng::Log::Error("Mesh_PortalRepositioning: the portal, the camera or its markers are missing");
        return;
    }
    offset->SetPosition(camera->Position());
    offset->SetRotation(eng::RotationFromEuler({0, eng::EulerAngles(camera->Rotation()).y, 0}));
    // Read after the offset has moved, because the target moves with it.
    const glm::vec3 spot = target->Position();
    portal->SetPosition({spot.x, 0, spot.z});
    glm::vec3 away = portal->Position() - camera->Position();
    away.y = 0;
    // A spot straight above or below the camera gives no direction; the portal then keeps its
    // rotation.
    if (glm::dot(away, away) > 1e-10f) portal->LookAt(portal->Position() + away);
    if (_xrRig) portal->SetParent(_xrRig.get(), true);
    eng::Destroy(*offset);
}

} // namespace Vorn::MeshScene
