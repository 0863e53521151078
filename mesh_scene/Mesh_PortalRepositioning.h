#pragma once
// Places the portal in front of the player when the portal sequence starts
// (after the player rig has been brought back to the origin, so that the
// camera stands where the player will see from):
// 1. _portalTargetOffset takes the camera's world position and its yaw
//    alone, so _portalTarget, its child, stands at a fixed spot ahead of the
//    player's gaze whatever the head's pitch and roll;
// 2. the portal stands on the floor (height 0) under _portalTarget;
// 3. it turns to face along the level direction from the camera to it (its
//    forward axis points away from the player);
// 4. it becomes a child of the rig, and _portalTargetOffset (with its
//    children) is destroyed.
// The markers are used once: a later call without them places nothing.
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

namespace Vorn::MeshScene {

class Mesh_PortalRepositioning final : public eng::Component {
public:
    eng::Ref<eng::GameObject> _portal;
    eng::Ref<eng::GameObject> _xrRig;
    eng::Ref<eng::GameObject> _portalTarget;
    eng::Ref<eng::GameObject> _portalTargetOffset;
    eng::Ref<eng::GameObject> _camera;

    void OnStartPortalScene();
};

} // namespace Vorn::MeshScene
