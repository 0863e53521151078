#pragma once
// Internal to engine/physics: one volume's Bullet objects and the geometric
// queries PhysicsWorld runs on it. Game code includes PhysicsWorld.h only.
#include "engine/physics/PhysicsWorld.h"

#include <btBulletCollisionCommon.h>

#include <array>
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

// Elements in fixed-size chunks: growing never copies what is there, never
// holds twice the memory during a move, and wastes at most one chunk.
template <class T, std::size_t kChunk = 256>
class ChunkedArray {
public:
    std::size_t size() const { return m_size; }
    T& operator[](std::size_t i) { return (*m_chunks[i / kChunk])[i % kChunk]; }
    const T& operator[](std::size_t i) const { return (*m_chunks[i / kChunk])[i % kChunk]; }
    T& emplace_back() {
        if (m_size == m_chunks.size() * kChunk) m_chunks.push_back(std::make_unique<std::array<T, kChunk>>());
        return (*this)[m_size++];
    }

private:
    std::vector<std::unique_ptr<std::array<T, kChunk>>> m_chunks;
    std::size_t m_size = 0;
};

// What few volumes need, kept off the record so that the many primitive
// volumes (every vertex and line) do without it: what only hulls and meshes
// need, and the overlap partners (a model's vertices and lines touch nothing
// most of the time). Declared so that the shape goes before its mesh data.
struct VolumeExtras {
    std::vector<std::uint32_t> partners; // slots overlapping this one as of the last Step
    std::unique_ptr<MeshData> mesh;
    std::unique_ptr<btCollisionShape> shape; // hulls and meshes; primitives have theirs made when needed (ShapeOf)
    std::vector<glm::vec4> planes;           // hulls: faces (n, d), dot(n, p) <= d inside, unscaled local

    bool Empty() const { return partners.empty() && !shape; }
};

// A slot of the world's volume table. A free slot keeps only `generation`
// (the one its next occupant gets) and no extras. Kept small: a model of many
// thousand vertices and lines has a volume for each. What follows from the
// fields (the primitive's size at the volume's scale, where the placed shape
// stands) is computed when needed.
struct Volume {
    std::uint64_t user = 0;

    // As given: the shape's unscaled size and offset, and the last valid transform.
    glm::vec3 size{0};   // sphere: radius, 0, 0; capsule: radius, total height, 0; box: half extents
    glm::vec3 center{0}; // of the shape in local space
    glm::vec3 position{0};
    glm::quat rotation{1, 0, 0, 0};
    glm::vec3 scale{1};
    glm::vec3 boundsMin{0}, boundsMax{0}; // tight world bounds of the placed shape
    std::uint32_t generation = 1;
    std::uint32_t extras = 0;     // 1 + its place in the world's extras table; 0 for none
    std::uint32_t treeParent = 0; // its parent node in its layer's broadphase tree, while in it
    ShapeType type : 3 = ShapeType::Sphere;
    std::uint8_t layer : 5 = 0; // 0..31
    bool alive : 1 = false;
    bool isTrigger : 1 = false;
    bool dirty : 1 = false;    // changed since the last Step, and listed for it
    bool unplaced : 1 = false; // added, not yet in the broadphase tree
    bool inTree : 1 = false;   // a leaf of its layer's broadphase tree
    bool moved : 1 = false;    // the tree above its leaf has its old box, and it is listed to be refitted
    bool changed : 1 = false;  // re-examined by the Step under way
};

// The faces of a convex hull as outward planes (n, d), dot(n, p) <= d
// inside, and the corners they were found for (their count and a
// fingerprint of their coordinates in order).
struct HullFaces {
    std::vector<glm::vec4> planes;
    std::size_t cornerCount = 0;
    std::uint64_t fingerprint = 0;
};
HullFaces ComputeHull(const glm::vec3* points, int count, std::vector<glm::vec3>& corners);

// Bullet's pair and ray algorithms want a collision object for each side; a
// volume keeps only its shape and transform, and these two stand in for it,
// set up for the one test at hand.
struct StandIns {
    btCollisionObject a, b;
};
btCollisionObject& StandIn(btCollisionObject& object, const Volume& v, const btCollisionShape* shape);

// A primitive's size at the volume's scale: sphere radius; capsule radius,
// cylinder height; box half extents. Zero for hulls and meshes.
glm::vec3 ScaledSize(const Volume& v);

// A sphere's or capsule's radius at the volume's scale: ScaledSize(v).x, sooner.
float ScaledRadius(const Volume& v);

// Where the placed shape stands: the position plus the scaled, turned centre offset.
glm::vec3 Origin(const Volume& v);

// A volume's Bullet shape at the volume's scale: its own for hulls and
// meshes; for spheres, capsules and boxes (most volumes: every vertex and
// line), one made on the stack for the one test at hand from ScaledSize, so
// that a primitive volume keeps no shape on the heap.
class ShapeOf {
public:
    ShapeOf(const Volume& v, const VolumeExtras* extras);
    ShapeOf(const ShapeOf&) = delete;
    ShapeOf& operator=(const ShapeOf&) = delete;
    const btCollisionShape* get() const { return m_shape; }

private:
    std::optional<btSphereShape> m_sphere;
    std::optional<btCapsuleShape> m_capsule;
    std::optional<btBoxShape> m_box;
    const btCollisionShape* m_shape = nullptr;
};

// Builds the unscaled shape from `desc` into `v`, and what a hull or mesh
// needs besides into a new `extras`; logs and returns false for bad input,
// leaving `v` unusable.
bool BuildShape(const ShapeDesc& desc, Volume& v, std::unique_ptr<VolumeExtras>& extras);

// Where v's shape stands: its rotation at Origin(v).
btTransform Placement(const Volume& v);

// The functions below take a volume with its extras (null when it has none).

// Places v at v.position/rotation/scale, giving the shape the volume's
// scale first when `rescale` is set, and refreshes v.boundsMin/Max.
void PlaceVolume(Volume& v, VolumeExtras* extras, bool rescale);

// Whether the shapes of two placed volumes are within PhysicsWorld::kTouchTolerance.
bool Touching(const Volume& a, const VolumeExtras* extrasA, const Volume& b, const VolumeExtras* extrasB,
              StandIns& standIns, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info);

// Where a ray (unit `dir`, up to `length`) first enters a placed volume, and
// the unit surface normal there, facing the ray. Nothing when it misses, or
// when it starts inside a convex volume.
std::optional<std::pair<float, glm::vec3>> RayVolume(const Volume& v, const VolumeExtras* extras, glm::vec3 origin,
                                                     glm::vec3 dir, float length, btCollisionObject& standIn);

} // namespace eng::detail
