#pragma once
// Internal to engine/physics: one volume's Bullet objects and the geometric
// queries PhysicsWorld runs on it. Game code includes PhysicsWorld.h only.
#include "engine/physics/PhysicsWorld.h"

#include <btBulletCollisionCommon.h>

#include <cmath>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace eng::detail {

inline bool IsFinite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
inline bool IsFinite(glm::quat q) { return IsFinite(glm::vec3(q.x, q.y, q.z)) && std::isfinite(q.w); }
inline btVector3 ToBt(glm::vec3 v) { return {v.x, v.y, v.z}; }
inline glm::vec3 ToGlm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }

// Vertex and index storage a triangle mesh shape reads from; owned by its volume.
struct MeshData {
    std::vector<btScalar> vertices;
    std::vector<int> indices;
    std::unique_ptr<btTriangleIndexVertexArray> array;
    std::unique_ptr<btBvhTriangleMeshShape> unscaled; // wrapped by the volume's scaled shape
};

// A slot of the world's volume table. A free slot keeps only `generation`
// (the one its next occupant gets) and an empty partner list.
struct Volume {
    // Declared so that the object goes before its shape, and the shape before its mesh data.
    std::unique_ptr<MeshData> mesh;
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btCollisionObject> object; // user index = slot index; null while the slot is free
    std::vector<glm::vec4> planes;             // hull faces (n, d), dot(n, p) <= d inside, unscaled local space

    // As given: the shape's unscaled parameters and the last valid transform.
    ShapeType type = ShapeType::Sphere;
    glm::vec3 center{0};
    float radius = 0.0f;
    float height = 0.0f;
    glm::vec3 halfExtents{0};
    glm::vec3 position{0};
    glm::quat rotation{1, 0, 0, 0};
    glm::vec3 scale{1};

    glm::vec3 boundsMin{0}, boundsMax{0}; // tight world bounds of the placed shape
    std::vector<std::uint32_t> partners;  // slots overlapping this one as of the last Step
    std::uint64_t user = 0;
    std::uint32_t generation = 1;
    std::uint32_t stepStamp = 0; // the Step that last re-examined this volume
    int layer = 0;
    bool alive = false;
    bool isTrigger = false;
    bool dirty = false;    // changed since the last Step, and listed for it
    bool unplaced = false; // added, not yet in the broadphase tree (no proxy)
};

// Builds the unscaled shape from `desc` into `v`; logs and returns false for
// bad input, leaving `v` unusable.
bool BuildShape(const ShapeDesc& desc, Volume& v);

// Places v.object at v.position/rotation/scale, giving the shape the volume's
// scale first when `rescale` is set, and refreshes v.boundsMin/Max.
void PlaceVolume(Volume& v, bool rescale);

// Whether the shapes of two placed volumes are within PhysicsWorld::kTouchTolerance.
bool Touching(const Volume& a, const Volume& b, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info);

// Where a ray (unit `dir`, up to `length`) first enters a placed volume, and
// the unit surface normal there, facing the ray. Nothing when it misses, or
// when it starts inside a convex volume.
std::optional<std::pair<float, glm::vec3>> RayVolume(const Volume& v, glm::vec3 origin, glm::vec3 dir, float length);

} // namespace eng::detail
