/*
 * Reads the node's pose from the World's input and writes whichever of position and rotation is
 * switched on to the owner's local transform.
 */
#include "engine/scene/TrackedPoseDriver.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"
#include "engine/xr/XrInput.h"

namespace eng {

bool TrackedPoseDriver::ApplyPose() {
    XrPose pose;
    if (!GetWorld().Input().TryGetPose(node, pose)) return false;
    GameObject& o = Owner();
    if (trackPosition) o.SetLocalPosition(pose.position);
    if (trackRotation) o.SetLocalRotation(glm::normalize(pose.rotation));
    return true;
}

} // namespace eng
