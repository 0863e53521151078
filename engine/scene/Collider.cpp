#include "engine/scene/Collider.h"

#include "engine/scene/GameObject.h"
#include "engine/scene/World.h"

namespace eng {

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

void Collider::SetShape(ShapeDesc shape) {
    m_shape = std::move(shape);
    if (m_volume) {
        RemoveVolume();
        AddVolume();
    }
}

void Collider::OnEnable() { AddVolume(); }

void Collider::OnDisable() { RemoveVolume(); }

void Collider::AddVolume() {
    World& world = GetWorld();
    GameObject& o = Owner();
    world.OnColliderAdded(*this);
    VolumeDesc desc;
    desc.shape = m_shape;
    desc.position = o.Position();
    desc.rotation = o.Rotation();
    desc.scale = o.LossyScale();
    desc.layer = o.Layer();
    desc.isTrigger = m_isTrigger;
    desc.user = Id().Packed();
    m_volume = world.Physics().Add(desc);
}

void Collider::RemoveVolume() {
    if (!m_volume) return;
    World& world = GetWorld();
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
