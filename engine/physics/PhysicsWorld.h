#pragma once
// Trigger volumes and raycasts. A PhysicsWorld holds volumes it knows only by
// handle: a shape, a world transform, a layer, a trigger flag and an opaque
// user value (the scene layer stores a component handle there). There is no
// dynamics: volumes move only when SetTransform is called.
//
// Overlap. Two volumes overlap while their shapes actually intersect
// (penetrating or touching within 0.1 mm; bounding boxes are not enough), their
// layers collide and at least one of them is a trigger. Two non-triggers never
// overlap; they exist to be hit by raycasts. A triangle mesh is a surface, not
// a solid: a volume wholly inside a closed mesh without touching a triangle
// does not overlap it, and two meshes never overlap each other.
//
// Events. Step() is the only place overlaps are computed and the only source
// of events; nothing fires from Add, Remove, SetTransform or SetLayer. Step
// re-examines only volumes that changed since the previous Step (added, moved,
// layer changed, or on a layer whose collision was switched); a pair of
// volumes of which neither changed keeps its state, so a volume that stops
// moving keeps its partners.
//  - A pair that starts overlapping gives one Enter for each side:
//    {self = a, other = b} and {self = b, other = a}. A volume added where it
//    already overlaps another gets its Enters at the next Step.
//  - A pair that stops overlapping gives one Leave for each side. This also
//    happens when a layer change or SetLayerCollision forbids the pair.
//  - Removing a volume gives each of its partners a Leave at the next Step
//    (self = partner, other = the removed id, otherUser = the removed volume's
//    user value). The removed volume gets nothing, and a partner removed before
//    that Step gets nothing either. `other` is stale by then: IsValid(other)
//    is false and the id must not be used except to compare.
//  - Staying overlapped gives nothing. A pair that begins and ends between two
//    Steps (a volume moved through another and out again) gives nothing.
//  - Order within one Step is fixed: all Leaves, then all Enters, each group
//    sorted by (self.index, other.index, other.generation). Runs with the same
//    calls repeat exactly.
// Any id in an event may be stale by the time the caller handles it, e.g.
// when an Enter handler removes a volume; handlers should check IsValid.
//
// Cost. Still volumes cost nothing at Step. Step tests each changed volume
// against its broadphase neighbours on the layers it collides with only (a
// volume never meets the volumes of a layer it does not collide with, however
// many and near); when many changed at once (a quarter of the world or more,
// e.g. right after a puzzle is loaded) it walks the broadphase trees once
// instead. Remove updates the broadphase at once, in O(log n). Volumes added
// or moved since the last Step or raycast enter it together at the next one:
// the added each in O(log n) however the caller ordered them, or, many
// together on a layer that has none yet (a puzzle's vertices), as that
// layer's tree made at once in O(n log n); the moved each in O(log n), or,
// when a large share of a layer moved at once (a carried model), in one O(n)
// refit of that layer's tree. A Step or raycast never rebuilds a whole tree.
//
// Layers are 0..31. All layers collide with all by default; the collision
// table is symmetric. Ids are generational: zero is null, and a slot reused
// after Remove gets a new generation, so stale ids never alias new volumes.
//
// Bad input (invalid shape, non-finite transform, layer out of range, zero
// ray direction) is logged with eng::Log::Error and gives a neutral result:
// an empty id, an ignored call, no hit. Stale and empty ids are ignored
// silently everywhere.
#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace eng {

struct VolumeId {
    std::uint32_t index = 0;
    std::uint32_t generation = 0; // 0 = null

    explicit operator bool() const { return generation != 0; }
    friend bool operator==(VolumeId a, VolumeId b) = default;
};

enum class ShapeType : std::uint8_t { Sphere, Box, Capsule, ConvexHull, TriangleMesh };

namespace detail {
struct HullFaces;
}

// A shape in the volume's local space, before the volume's scale.
struct ShapeDesc {
    ShapeType type = ShapeType::Sphere;
    glm::vec3 center{0};         // offset of the shape in local space (scaled with the volume)
    float radius = 0.5f;         // sphere, capsule; > 0
    float height = 2.0f;         // capsule, total height along local Y including the caps; >= 2 * radius
    glm::vec3 halfExtents{0.5f}; // box; every component > 0
    // ConvexHull: at least 4 points spanning a volume (only hull corners are kept).
    // TriangleMesh: the vertices indexed by `indices`.
    std::vector<glm::vec3> points;
    // TriangleMesh: three per triangle, each < points.size(). Meant for static
    // colliders that raycasts hit (a model); it may also be a trigger surface.
    std::vector<std::uint32_t> indices;
    // Set by ConvexHullOf: the faces of the hull of `points`, so that a
    // volume made from this description need not find them again (at a
    // model of many thousand vertices, the costliest part of its set-up).
    // Ignored once `points` no longer are the points it was made for.
    std::shared_ptr<const detail::HullFaces> hullFaces;
};

// The convex hull of `points` (a mesh's vertices), keeping only its corners.
// Points that span no volume (fewer than four, or all on one plane or line:
// a flat model) give instead the box around them, at least
// kMinHullThickness thick on every axis, so that even a flat model has a
// volume to be touched. Points that are not finite are left out with an
// error; with none left the result is the default sphere, with an error.
inline constexpr float kMinHullThickness = 0.01f;
ShapeDesc ConvexHullOf(const std::vector<glm::vec3>& points);

// Scale: spheres and capsules scale uniformly by the largest absolute
// component; boxes by the absolute components; hulls and meshes by the signed
// components (a negative component mirrors them). A component smaller than
// 1e-4 in magnitude is treated as 1e-4.
struct VolumeDesc {
    ShapeDesc shape;
    glm::vec3 position{0};
    glm::quat rotation{1, 0, 0, 0}; // normalized on use; must not be zero
    glm::vec3 scale{1};
    int layer = 0;
    bool isTrigger = true;
    std::uint64_t user = 0;
};

struct TriggerEvent {
    enum class Kind { Enter, Leave };
    Kind kind;
    VolumeId self;
    VolumeId other;
    std::uint64_t selfUser;
    std::uint64_t otherUser;
};

struct RaycastHit {
    VolumeId volume;
    std::uint64_t user;
    glm::vec3 point;  // origin + normalized direction * distance
    glm::vec3 normal; // unit surface normal, facing the ray origin
    float distance;   // along the normalized direction
};

class PhysicsWorld {
public:
    static constexpr int kLayerCount = 32;
    // Overlap tolerance: shapes closer than this count as touching.
    static constexpr float kTouchTolerance = 1e-4f;
    // Longer rays are shortened to this.
    static constexpr float kMaxRayDistance = 1e4f;

    PhysicsWorld();
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    // Empty id (and an error) when the shape, transform or layer is invalid.
    VolumeId Add(const VolumeDesc& desc);
    // Ignored for stale and empty ids. Partners get their Leave at the next Step.
    void Remove(VolumeId id);
    bool IsValid(VolumeId id) const;
    std::size_t VolumeCount() const;

    // Only volumes moved since the previous Step cost anything at Step.
    // Setting the transform a volume already has does not mark it moved.
    void SetTransform(VolumeId id, glm::vec3 position, glm::quat rotation, glm::vec3 scale);
    void SetLayer(VolumeId id, int layer);
    int GetLayer(VolumeId id) const;          // -1 for stale ids
    std::uint64_t GetUser(VolumeId id) const; // 0 for stale ids

    // Symmetric. Takes effect at the next Step, which re-examines every volume
    // of the smaller of the two layers (cheap before volumes are added).
    void SetLayerCollision(int layerA, int layerB, bool collide);
    bool LayersCollide(int layerA, int layerB) const;

    // Computes overlaps of everything changed since the previous Step and
    // appends the resulting events to `out` (which is not cleared).
    void Step(std::vector<TriggerEvent>& out);

    // Rays hit triggers and non-triggers whose layer bit is set in `layerMask`
    // (bit i = layer i). A ray that starts inside a convex volume does not hit
    // it. `direction` need not be normalized but must not be zero; a
    // maxDistance <= 0 or an empty mask just hits nothing. Raycast
    // returns the closest hit; RaycastAll returns the closest hit on each
    // volume, sorted by distance. Equal distances are ordered by id index.
    // Rays see transforms as last set, even before the next Step.
    std::optional<RaycastHit> Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                      std::uint32_t layerMask = ~0u) const;
    std::vector<RaycastHit> RaycastAll(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                       std::uint32_t layerMask = ~0u) const;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace eng
