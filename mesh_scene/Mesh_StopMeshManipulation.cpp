#include "mesh_scene/Mesh_StopMeshManipulation.h"

#include "engine/scene/World.h"

namespace Vorn::MeshScene {

namespace {
// The component a reference names, whatever its class: this one needs only
// what every component can do.
eng::Component* AsComponent(eng::ObjectId id) { return dynamic_cast<eng::Component*>(eng::ObjectTable::Resolve(id)); }
} // namespace

void Mesh_StopMeshManipulation::OnStart() {
    for (const eng::ObjectId grabber : {_leftGrabber.Id(), _rightGrabber.Id()})
        if (eng::Component* c = AsComponent(grabber)) c->SetEnabled(false);
}

void Mesh_StopMeshManipulation::OnStartPortalSequence() {
    const eng::ObjectId order[] = {_meshInitializer.Id(), _faceUpdator.Id(),     _materialHandler.Id(),
                                   _leftController.Id(),  _rightController.Id(), _grabGlider.Id(),
                                   _grabAndZoom.Id(),     _vertexResizer.Id()};
    for (const eng::ObjectId id : order)
        if (eng::Component* c = AsComponent(id)) eng::Destroy(*c);
}

} // namespace Vorn::MeshScene
