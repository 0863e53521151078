#pragma once
// Pointing at the puzzle from a desk: what the emulated controller's cursor
// ray meets among the scene's touchable volumes, and where the hand should go
// to touch it.
//
// The rules, for a ray through the layers of `layerMask`:
// - a vertex (an object tagged "Vertex") the ray passes through wins, the
//   nearest first, even behind a line: lines end in vertices and are thin, so
//   a vertex's disc is the surer target; the hand goes to its centre, where it
//   touches that vertex and nothing else;
// - else the nearest line (tagged "Line"); the hand goes to the point hit;
// - else, while the finished model may be held (a hand of the head's rig has
//   an enabled Vorn::MeshScene::Mesh_ControllerGrabber), the model's volume
//   (tagged "Object"); the hand goes to the point where the ray enters it;
// - anything else on those layers is looked through.
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Object.h"
#include "engine/scene/TrackedPoseDriver.h"
#include "engine/xr/DesktopXrBackend.h"

#include <cstdint>
#include <optional>

namespace eng {
class Collider;
class GameObject;
class World;
struct CameraView;
} // namespace eng

namespace app {

// The pointer for the desktop backend. Tracking space is taken to the world
// through the rig: the parent of the object that follows the head (world
// space itself when there is none). Target ids are the colliders' object ids.
eng::DesktopXrBackend::Pointer MakeDesktopPointer(eng::World& world, std::uint32_t layerMask);

// The collider a target names; nullptr once it is gone.
eng::Collider* PointedCollider(const eng::DesktopPointTarget& target);

// Where the pointed thing shows in a picture seen through `view`: its centre
// in pixels and a radius (a vertex's sphere, or a few pixels on a line).
struct PointedMark {
    glm::vec2 pixel{0};
    float radius = 0;
    bool vertex = false;
};
std::optional<PointedMark> MarkOf(const eng::DesktopPointTarget& target, const glm::mat4& trackingToWorld,
                                  const eng::CameraView& view);

// The tracking-to-world transform of the rig the head is on: the parent of
// the object whose TrackedPoseDriver follows the head (identity when there is
// none). Looks through the whole world; HeadRig keeps what it found.
glm::mat4 TrackingToWorld(const eng::World& world);

// TrackingToWorld for every frame: the head's driver is looked for again
// only once the one found is gone.
class HeadRig {
public:
    glm::mat4 TrackingToWorld(const eng::World& world);
    // The rig object (the head's parent); nullptr when there is none.
    const eng::GameObject* Rig(const eng::World& world);

private:
    eng::Ref<eng::TrackedPoseDriver> m_head;
};

} // namespace app
