#include "app/DesktopPointing.h"

#include "engine/render/CameraView.h"
#include "engine/scene/Collider.h"
#include "engine/scene/GameObject.h"
#include "engine/scene/TrackedPoseDriver.h"
#include "engine/scene/World.h"
#include "mesh_scene/Mesh_ControllerGrabber.h"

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
// How far past the model's skin the hand goes when the model is pointed at, metres.
constexpr float kIntoModel = 0.01f;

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

glm::mat4 RigOf(const eng::TrackedPoseDriver* head) {
    const eng::GameObject* rig = head ? head->Owner().Parent() : nullptr;
    return rig ? rig->LocalToWorld() : glm::mat4(1);
}

// Whether a hand of the rig may take hold of the finished model now. The rig
// holds a few objects: the head, the hands, a released model.
bool ModelCanBeHeld(const eng::GameObject* rig) {
    if (!rig) return false;
    for (const auto& child : rig->Children()) {
        const auto* grabber = child->Get<Vorn::MeshScene::Mesh_ControllerGrabber>();
        if (grabber && grabber->IsActiveAndEnabled()) return true;
    }
    return false;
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

const eng::GameObject* HeadRig::Rig(const eng::World& world) {
    TrackingToWorld(world);
    const eng::TrackedPoseDriver* head = m_head.get();
    return head ? head->Owner().Parent() : nullptr;
}

eng::DesktopXrBackend::Pointer MakeDesktopPointer(eng::World& world, std::uint32_t layerMask) {
    auto rig = std::make_shared<HeadRig>();
    return [&world, layerMask, rig](glm::vec3 origin, glm::vec3 direction) -> std::optional<eng::DesktopPointTarget> {
        const glm::mat4 toWorld = rig->TrackingToWorld(world);
        const glm::vec3 from = glm::vec3(toWorld * glm::vec4(origin, 1));
        const glm::vec3 along = glm::vec3(toWorld * glm::vec4(direction, 0));
        if (!std::isfinite(from.x + from.y + from.z) || glm::length(along) < 1e-6f) return std::nullopt;
        const std::vector<eng::RaycastHit> hits = world.Physics().RaycastAll(from, along, kMaxPointDistance, layerMask);
        const eng::Collider* line = nullptr;
        const eng::Collider* model = nullptr;
        glm::vec3 linePoint{0}, modelPoint{0};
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
            if (!model && o.CompareTag("Object")) {
                model = collider;
                modelPoint = hit.point;
            }
        }
        const bool holdable = !line && model && ModelCanBeHeld(rig->Rig(world));
        const eng::Collider* target = line ? line : holdable ? model : nullptr;
        if (!target) return std::nullopt;
        // A hair inside the model, so the hand is in its volume, not on its skin.
        const glm::vec3 point = line ? linePoint : modelPoint + glm::normalize(along) * kIntoModel;
        return eng::DesktopPointTarget{glm::vec3(glm::inverse(toWorld) * glm::vec4(point, 1)), target->Id().Packed()};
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
