#pragma once
// Takes the puzzle out of the player's hands once the portal sequence starts:
// the model can then be neither edited nor moved by locomotion. Also keeps
// the finished model from being picked up with the grip until the scene
// enables the grabbers again: both grabbers are disabled when this component
// starts. Every reference may be absent (that part of the scene is skipped).
#include "engine/scene/Component.h"

namespace Vorn::Locomotion {
class Locomotion_GrabGlider;
class Locomotion_GrabZoomAndRotateGlider;
} // namespace Vorn::Locomotion

namespace Vorn::MeshScene {

class Mesh_ControllerConnectionHandler;
class Mesh_ControllerGrabber;
class Mesh_FaceUpdator;
class Mesh_MeshInitializer;
class Mesh_MeshMaterialHandler;
class Mesh_VertexResizer;

class Mesh_StopMeshManipulation final : public eng::Component {
public:
    eng::Ref<Mesh_MeshInitializer> _meshInitializer;
    eng::Ref<Mesh_FaceUpdator> _faceUpdator;
    eng::Ref<Mesh_MeshMaterialHandler> _materialHandler;
    eng::Ref<Mesh_ControllerConnectionHandler> _leftController;
    eng::Ref<Mesh_ControllerConnectionHandler> _rightController;
    eng::Ref<Vorn::Locomotion::Locomotion_GrabGlider> _grabGlider;
    eng::Ref<Vorn::Locomotion::Locomotion_GrabZoomAndRotateGlider> _grabAndZoom;
    eng::Ref<Mesh_VertexResizer> _vertexResizer;
    eng::Ref<Mesh_ControllerGrabber> _leftGrabber;
    eng::Ref<Mesh_ControllerGrabber> _rightGrabber;

    // Response to the portal sequence's start: removes, in this order, the
    // puzzle set-up, the face updater, the model's material handler, the left
    // and right connection handlers, the two gliders and the vertex resizer
    // (gone at the end of this frame).
    void OnStartPortalSequence();

    void OnStart() override;
};

} // namespace Vorn::MeshScene
