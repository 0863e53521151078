#include "engine/scene/SceneRaycast.h"

#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/World.h"

namespace eng {

std::optional<SceneRaycastHit> Raycast(World& world, glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                       std::uint32_t layerMask) {
    // Every volume of a collider carries the collider's id; the volumes' own
    // layers follow their objects' layers (synced at each physics step).
    for (const RaycastHit& h : world.Physics().RaycastAll(origin, direction, maxDistance, layerMask)) {
        auto* collider = dynamic_cast<Collider*>(ObjectTable::Resolve(ObjectId::Unpack(h.user)));
        // A volume whose collider has gone (or is going) this frame is skipped.
        if (!collider || !collider->IsActiveAndEnabled() || collider->Volume() != h.volume) continue;
        return SceneRaycastHit{collider, &collider->Owner(), h.point, h.normal, h.distance};
    }
    return std::nullopt;
}

} // namespace eng
