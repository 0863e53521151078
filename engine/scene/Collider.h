#pragma once
// A physics volume on a scene object: a trigger volume (the default) or a
// solid collider that only raycasts see.
//
// When notifications fire (all from the World's physics step, never from
// inside a transform change):
// - OnTriggerEnter(other) goes to every enabled component of both objects
//   when two volumes start to overlap, at least one of them a trigger, on
//   layers that collide. A volume that appears (is enabled, or its object
//   activated or cloned) where another already is gets its enter at the next
//   physics step.
// - OnTriggerLeave(other) when they stop overlapping (at a physics step), and,
//   to the side that remains, at once when the other volume is disabled or
//   its object deactivated, or at the end of the frame in which it was
//   destroyed. `other` is still readable then (its components exist, no
//   longer live). The side that goes away gets nothing.
// Volumes and their positions reach the physics world at the start of each
// physics step: a volume that appears (or moves) during a frame is tested,
// and seen by raycasts, where it stands at the next step; an overlap that
// begins and ends between two steps is never seen.
#include "engine/physics/PhysicsWorld.h"
#include "engine/scene/Component.h"

#include <memory>
#include <vector>

namespace eng {

class Collider final : public Component {
public:
    Collider();
    explicit Collider(ShapeDesc shape, bool isTrigger = true);
    // A clone has its own volume, made when it comes alive, and shares the
    // shape description until either side sets a new one.
    Collider(const Collider& other) : Component(other), m_isTrigger(other.m_isTrigger), m_shape(other.m_shape) {}

    static Collider& AddSphere(GameObject& o, float radius, bool isTrigger = true);
    static Collider& AddBox(GameObject& o, glm::vec3 halfExtents, bool isTrigger = true);
    // The convex hull of a mesh's vertices (in the object's local space; see
    // ConvexHullOf for flat and broken meshes), built now, when the mesh is
    // known at run time. Like every volume it stands where the object stands,
    // turned and scaled with its world rotation and scale: a hull on a model
    // that is carried, turned or shrunk keeps wrapping the model.
    static Collider& AddConvexHull(GameObject& o, const std::vector<glm::vec3>& meshVertices, bool isTrigger = true);

    const ShapeDesc& Shape() const { return *m_shape; }
    void SetShape(ShapeDesc shape);
    bool IsTrigger() const { return m_isTrigger; }
    VolumeId Volume() const { return m_volume; }

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class World;
    // The World calls these at the start of a physics step: for a volume
    // that appeared since the last step, and when the object moved or changed
    // layer.
    void AddPendingVolume();
    void SyncToPhysics();
    void AddVolume();
    void RemoveVolume();

    // The flags first: they fit in the end of Component's own fields.
    bool m_isTrigger = true;
    bool m_pendingAdd = false;
    std::shared_ptr<const ShapeDesc> m_shape; // never null
    VolumeId m_volume;
};

} // namespace eng
