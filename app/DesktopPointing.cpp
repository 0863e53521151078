#include "app/DesktopPointing.h"

#include "engine/render/CameraView.h"
#include "engine/scene/Collider.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/TrackedPoseDriver.h"
#include "engine/scene/World.h"

#include <glm/gtc/matrix_inverse.hpp>

#include <algorithm>
#include <cmath>

namespace app {
namespace {
// Rays longer than this, in world metres, meet nothing a hand could reach.
constexpr float kMaxPointDistance = 100.0f;
// A line's mark: a few pixels, the line being a hair wide on screen.
constexpr float kLineMarkPixels = 6.0f;

eng::Collider* ColliderOf(std::uint64_t user) {
    return dynamic_cast<eng::Collider*>(eng::ObjectTable::Resolve(eng::ObjectId::Unpack(user)));
}

// The largest radius the sphere of a vertex's collider has in the world.
float WorldRadius(const eng::Collider& collider) {
    const glm::vec3 s = glm::abs(collider.Owner().LossyScale());
    return collider.Shape().radius * std::max({s.x, s.y, s.z});
}
} // namespace

glm::mat4 TrackingToWorld(const eng::World& world) {
    for (const eng::TrackedPoseDriver* driver : world.FindObjectsOfType<eng::TrackedPoseDriver>())
        if (driver->node == eng::XrNode::Head) {
            const eng::GameObject* rig = driver->Owner().Parent();
            return rig ? rig->LocalToWorld() : glm::mat4(1);
        }
    return glm::mat4(1);
}

eng::DesktopXrBackend::Pointer MakeDesktopPointer(eng::World& world, std::uint32_t layerMask) {
    return [&world, layerMask](glm::vec3 origin, glm::vec3 direction) -> std::optional<eng::DesktopPointTarget> {
        const glm::mat4 toWorld = TrackingToWorld(world);
        const glm::vec3 from = glm::vec3(toWorld * glm::vec4(origin, 1));
        const glm::vec3 along = glm::vec3(toWorld * glm::vec4(direction, 0));
        if (!std::isfinite(from.x + from.y + from.z) || glm::length(along) < 1e-6f) return std::nullopt;
        const std::vector<eng::RaycastHit> hits = world.Physics().RaycastAll(from, along, kMaxPointDistance, layerMask);
        const eng::Collider* line = nullptr;
        glm::vec3 linePoint{0};
        for (const eng::RaycastHit& hit : hits) {
            eng::Collider* collider = ColliderOf(hit.user);
            if (!collider || !collider->IsActiveAndEnabled()) continue;
            const eng::GameObject& o = collider->Owner();
            if (o.CompareTag("Vertex")) {
                const glm::vec3 centre = glm::vec3(glm::inverse(toWorld) * glm::vec4(o.Position(), 1));
                return eng::DesktopPointTarget{centre, collider->Id().Packed()};
            }
            if (!line && o.CompareTag("Line")) {
                line = collider;
                linePoint = hit.point;
            }
        }
        if (!line) return std::nullopt;
        return eng::DesktopPointTarget{glm::vec3(glm::inverse(toWorld) * glm::vec4(linePoint, 1)), line->Id().Packed()};
    };
}

eng::Collider* PointedCollider(const eng::DesktopPointTarget& target) { return ColliderOf(target.id); }

std::optional<PointedMark> MarkOf(const eng::DesktopPointTarget& target, const eng::World& world,
                                  const eng::CameraView& view) {
    const eng::Collider* collider = PointedCollider(target);
    if (!collider) return std::nullopt;
    const glm::vec3 at = glm::vec3(TrackingToWorld(world) * glm::vec4(target.anchor, 1));
    const std::optional<glm::vec2> pixel = view.WorldToPixel(at);
    if (!pixel) return std::nullopt;
    PointedMark mark{*pixel, kLineMarkPixels, collider->Owner().CompareTag("Vertex")};
    if (mark.vertex && collider->Shape().type == eng::ShapeType::Sphere) {
        // The sphere's edge as seen: a point its radius off to the side.
        const glm::vec3 side = view.rotation * glm::vec3(1, 0, 0);
        if (const std::optional<glm::vec2> edge = view.WorldToPixel(at + side * WorldRadius(*collider)))
            mark.radius = std::max(kLineMarkPixels, glm::length(*edge - *pixel));
    }
    return mark;
}

} // namespace app
