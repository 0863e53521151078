/*
 * Keeps one volume in the physics world in step with the object that owns the collider. Enabling
 * only queues the collider with the World; AddPendingVolume later builds the volume from the pose
 * the object has by then, and SyncToPhysics passes on later moves and layer changes. m_pendingAdd
 * and m_volume hold the state: the flag alone means queued, the volume alone means present in
 * physics, neither means idle.
 */
#include "engine/scene/Collider.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace eng {

Collider::Collider() {
    static const auto defaultShape = std::make_shared<const ShapeDesc>();
    // Default-made colliders share one description. That works because it is const: SetShape swaps
    // the pointer and never edits the shape.
    m_shape = defaultShape;
}

Collider::Collider(ShapeDesc shape, bool isTrigger)
    : m_isTrigger(isTrigger), m_shape(std::make_shared<const ShapeDesc>(std::move(shape))) {}

Collider& Collider::AddSphere(GameObject& o, float radius, bool isTrigger) {
    ShapeDesc shape;
    shape.type = ShapeType::Sphere;
    shape.radius = radius;
    return o.Add<Collider>(std::move(shape), isTrigger);
}

Collider& Collider::AddBox(GameObject& o, glm::vec3 halfExtents, bool isTrigger) {
    ShapeDesc shape;
    shape.type = ShapeType::Box;
    shape.halfExtents = halfExtents;
    return o.Add<Collider>(std::move(shape), isTrigger);
}

Collider& Collider::AddConvexHull(GameObject& o, const std::vector<glm::vec3>& meshVertices, bool isTrigger) {
    return o.Add<Collider>(ConvexHullOf(meshVertices), isTrigger);
}

void Collider::SetShape(ShapeDesc shape) {
    m_shape = std::make_shared<const ShapeDesc>(std::move(shape));
    // A collider still queued needs nothing more, as AddPendingVolume reads m_shape when it runs.
    // An existing volume is dropped and queued again, so Volume() is empty until then.
    if (m_volume) {
        RemoveVolume();
        AddVolume();
    }
}

void Collider::OnEnable() { AddVolume(); }

void Collider::OnDisable() { RemoveVolume(); }

void Collider::AddVolume() {
    // The volume enters the physics world at the next physics step, where the
    // object stands then: objects are usually placed right after they are
    // cloned, and inserting once at the final pose is much cheaper.
    if (m_pendingAdd || m_volume) return;
    m_pendingAdd = true;
    GetWorld().OnColliderAdded(*this);
}

void Collider::AddPendingVolume() {
    // RemoveVolume may have cleared the flag since the collider was queued; no volume is made
    // then.
    if (!m_pendingAdd) return;
    m_pendingAdd = false;
    GameObject& o = Owner();
    VolumeDesc desc;
    desc.shape = *m_shape;
    desc.position = o.Position();
    desc.rotation = o.Rotation();
    desc.scale = o.LossyScale();
    desc.layer = o.Layer();
    desc.isTrigger = m_isTrigger;
    desc.user = Id().Packed();
    m_volume = GetWorld().Physics().Add(desc);
}

void Collider::RemoveVolume() {
    m_pendingAdd = false;
    if (!m_volume) return;
    World& world = GetWorld();
    // The World is told first, while Volume() still names the volume being removed.
    world.OnColliderRemoved(*this);
    world.Physics().Remove(m_volume);
    m_volume = {};
}

void Collider::SyncToPhysics() {
    if (!m_volume) return;
    const GameObject& o = Owner();
    PhysicsWorld& physics = GetWorld().Physics();
    physics.SetTransform(m_volume, o.Position(), o.Rotation(), o.LossyScale());
    if (physics.GetLayer(m_volume) != o.Layer()) physics.SetLayer(m_volume, o.Layer());
}

} // namespace eng
