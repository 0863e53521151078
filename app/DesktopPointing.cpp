/*
 * Finds what a ray in tracking space meets in the scene and reports it back in tracking space. The
 * pointer made here takes the ray to the world through the head's rig, casts it, picks a vertex or
 * a line, and returns an anchor with the collider's packed id. MarkOf goes the other way later,
 * resolving that id and projecting the anchor into a picture. Since only the id is kept between
 * the two, a collider that has gone by then yields no mark.
 */
#include "app/DesktopPointing.h"

#include "engine/render/CameraView.h"
#include "engine/scene/Collider.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/TrackedPoseDriver.h"
#include "engine/scene/World.h"

#include <glm/gtc/matrix_inverse.hpp>

#include <algorithm>
#include <cmath>
#include <memory>

namespace app {
namespace {
// Rays longer than this, in world metres, meet nothing a hand could reach.
constexpr float kMaxPointDistance = 100.0f;
// A line's mark: a few pixels, the line being a hair wide on screen.
constexpr float kLineMarkPixels = 6.0f;

// An id that resolves to nothing, or to an object of another kind, gives nullptr, because
// dynamic_cast passes null through. Callers must test the result.
eng::Collider* ColliderOf(std::uint64_t user) {
    return dynamic_cast<eng::Collider*>(eng::ObjectTable::Resolve(eng::ObjectId::Unpack(user)));
}

// The largest radius the sphere of a vertex's collider has in the world.
float WorldRadius(const eng::Collider& collider) {
    // The absolute value keeps mirrored objects from giving a negative radius: scale (1, -2, 0.5)
    // with radius 0.1 gives 0.2.
    const glm::vec3 s = glm::abs(collider.Owner().LossyScale());
    return collider.Shape().radius * std::max({s.x, s.y, s.z});
}
} // namespace

namespace {
eng::TrackedPoseDriver* FindHead(const eng::World& world) {
    for (eng::TrackedPoseDriver* driver : world.FindObjectsOfType<eng::TrackedPoseDriver>())
        if (driver->node == eng::XrNode::Head) return driver;
    return nullptr;
}

// Falls back to identity both when there is no head and when the head has no parent, so tracking
// space is then world space.
glm::mat4 RigOf(const eng::TrackedPoseDriver* head) {
    const eng::GameObject* rig = head ? head->Owner().Parent() : nullptr;
    return rig ? rig->LocalToWorld() : glm::mat4(1);
}
} // namespace

glm::mat4 TrackingToWorld(const eng::World& world) { return RigOf(FindHead(world)); }

glm::mat4 HeadRig::TrackingToWorld(const eng::World& world) {
    eng::TrackedPoseDriver* head = m_head.get();
    // The kept driver is also dropped when it is disabled or set to follow another node. While no
    // head exists, each call searches again. The rig's matrix is read anew each time, so a moving
    // rig is followed.
    if (!head || !head->IsActiveAndEnabled() || head->node != eng::XrNode::Head) {
        head = FindHead(world);
        m_head = head;
    }
    return RigOf(head);
}

eng::DesktopXrBackend::Pointer MakeDesktopPointer(eng::World& world, std::uint32_t layerMask) {
    auto rig = std::make_shared<HeadRig>();
    // The world is held by reference and must outlive the pointer. The rig is held through a
    // shared pointer so that copies of the lambda share one kept head, and so that the lambda's
    // const call can still update it.
    return [&world, layerMask, rig](glm::vec3 origin, glm::vec3 direction) -> std::optional<eng::DesktopPointTarget> {
        const glm::mat4 toWorld = rig->TrackingToWorld(world);
        const glm::vec3 from = glm::vec3(toWorld * glm::vec4(origin, 1));
        // The zero fourth component leaves out the rig's translation, which must move the origin
        // but not a direction.
        const glm::vec3 along = glm::vec3(toWorld * glm::vec4(direction, 0));
        // One test covers three components, since a NaN or an infinity in any of them makes the
        // sum non-finite. A direction of almost no length points nowhere.
        if (!std::isfinite(from.x + from.y + from.z) || glm::length(along) < 1e-6f) return std::nullopt;
        const std::vector<eng::RaycastHit> hits = world.Physics().RaycastAll(from, along, kMaxPointDistance, layerMask);
        const eng::Collider* line = nullptr;
        glm::vec3 linePoint{0};
        // The first vertex ends the search and the first line is merely remembered, so the hits
        // have to come nearest first for the nearest to win.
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

std::optional<PointedMark> MarkOf(const eng::DesktopPointTarget& target, const glm::mat4& trackingToWorld,
                                  const eng::CameraView& view) {
    const eng::Collider* collider = PointedCollider(target);
    if (!collider) return std::nullopt;
    const glm::vec3 at = glm::vec3(trackingToWorld * glm::vec4(target.anchor, 1));
    // An anchor with no pixel in this view gives no mark at all.
    const std::optional<glm::vec2> pixel = view.WorldToPixel(at);
    if (!pixel) return std::nullopt;
    PointedMark mark{*pixel, kLineMarkPixels, collider->Owner().CompareTag("Vertex")};
    if (mark.vertex && collider->Shape().type == eng::ShapeType::Sphere) {
        // The sphere's edge as seen: a point its radius off to the side.
        const glm::vec3 side = view.rotation * glm::vec3(1, 0, 0);
        // With the centre at x = 400 and the edge at 425 the radius is 25 pixels; an edge at 403
        // is raised to 6, so a distant vertex stays visible. If the edge has no pixel, the radius
        // keeps that same 6.
        if (const std::optional<glm::vec2> edge = view.WorldToPixel(at + side * WorldRadius(*collider)))
            mark.radius = std::max(kLineMarkPixels, glm::length(*edge - *pixel));
    }
    return mark;
}

} // namespace app
