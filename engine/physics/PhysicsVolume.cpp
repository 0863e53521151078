/*
 * Turns shape descriptions into Bullet collision shapes and answers bounds, contact and ray
 * queries on the placed result. BuildShape checks a description and stores it in a Volume, with
 * hulls and meshes getting a lasting shape in its VolumeExtras. PlaceVolume must then run before
 * the stored bounds mean anything, and again with rescale set after a scale change, because hull
 * and mesh shapes carry their own scale. Touching and RayVolume read the volume's transform
 * through Origin and Placement and borrow a shape from ShapeOf for one test. ConvexHullOf works
 * ahead of all this: it reduces a point cloud to hull corners and attaches the faces, so that
 * BuildHull can skip computing them again.
 */
#include "engine/physics/PhysicsVolume.h"

#include "engine/base/Log.h"

#include <glm/glm.hpp>

#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>
#include <LinearMath/btConvexHullComputer.h>

#include <algorithm>
#include <array>
#include <bit>
#include <limits>
#include <span>
#include <string>

namespace eng::detail {

namespace {

constexpr float kMinScale = 1e-4f;

// Keeps the sign, so mirrored volumes stay mirrored: 0 becomes 1e-4 and -0.00001 becomes -1e-4.
// RayVolume divides by the scale given to hulls and meshes, which therefore must not reach zero.
float ClampScale(float s) { return std::abs(s) < kMinScale ? std::copysign(kMinScale, s) : s; }

// Returns false in every case, so a check can log and leave its function in one statement.
bool Fail(const char* what) {
    Log::Error(std::string("PhysicsWorld::Add: ") + what);
    return false;
}

// True when the points span a volume: some four of them are not coplanar.
bool SpansVolume(const std::vector<glm::vec3>& points) {
    // Needs a non-empty list. The test grows from this point to the farthest point, then to the
    // farthest from that line, then to the farthest from that plane.
    const glm::vec3 p0 = points[0];
    auto farthest = [&](auto&& distance) {
        // Starting at -1 lets even a distance of 0 win, so the result is one of the points; on a
        // tie the earlier point stays.
        std::pair<glm::vec3, float> best{p0, -1.0f};
        for (glm::vec3 p : points)
            if (const float d = distance(p); d > best.second) best = {p, d};
        return best;
    };
    const auto [p1, extent] = farthest([&](glm::vec3 p) { return glm::length(p - p0); });
    // All points coincide, so there is no axis and the division by extent below would be by zero.
    if (!(extent > 0.0f)) return false;
    // The tolerance follows the size of the cloud: points reaching 100 units from the first must
    // leave the line and the plane by more than 0.001.
    const float eps = 1e-5f * extent;
    const glm::vec3 axis = (p1 - p0) / extent;
    const auto [p2, lineDistance] = farthest([&](glm::vec3 p) { return glm::length(glm::cross(p - p0, axis)); });
    if (lineDistance <= eps) return false;
    // p2 is off the line by more than eps here, so the cross product has a length to normalize.
    const glm::vec3 normal = glm::normalize(glm::cross(p1 - p0, p2 - p0));
    return farthest([&](glm::vec3 p) { return std::abs(glm::dot(p - p0, normal)); }).second > eps;
}

std::uint64_t Fingerprint(const std::vector<glm::vec3>& points) {
    std::uint64_t h = 0xcbf29ce484222325ull ^ points.size();
    for (const glm::vec3& p : points)
        for (float c : {p.x, p.y, p.z}) h = (h ^ std::bit_cast<std::uint32_t>(c)) * 0x100000001b3ull;
    return h;
}

// `known` may be null. `extras` is replaced only once every check has passed, so a failed call
// leaves it as it was.
bool BuildHull(const std::vector<glm::vec3>& points, const HullFaces* known, std::unique_ptr<VolumeExtras>& extras) {
    if (points.size() < 4) return Fail("convex hull needs at least 4 points");
    if (!std::all_of(points.begin(), points.end(), [](glm::vec3 p) { return IsFinite(p); }))
        return Fail("convex hull point is not finite");
    if (!SpansVolume(points)) return Fail("convex hull points are flat");

    HullFaces found;
    std::vector<glm::vec3> foundCorners;
    const std::vector<glm::vec3>* corners = &points;
    // Supplied faces are used only if they belong to exactly these points, in which case the
    // points are already the corners. Otherwise the hull is computed and its corners replace the
    // input, dropping interior points. The count is compared first because it costs nothing next
    // to hashing.
    if (!known || known->cornerCount != points.size() || known->fingerprint != Fingerprint(points)) {
        found = ComputeHull(points.data(), static_cast<int>(points.size()), foundCorners);
        known = &found;
        corners = &foundCorners;
    }
    auto shape = std::make_unique<btConvexHullShape>();
    // Passing false puts off the bounding box update, which would otherwise run again for each
    // added point.
    for (const glm::vec3& c : *corners) shape->addPoint(ToBt(c), false);
    // Zero margin: the hull is exactly its points, not rounded outwards.
    shape->setMargin(0.0f);
    // The cached box depends on the points and on the margin, so it is computed once after both
    // are set.
    shape->recalcLocalAabb();
    extras = std::make_unique<VolumeExtras>();
    // A copy, since `known` may point at the local `found`.
    extras->planes = known->planes;
    extras->shape = std::move(shape);
    return true;
}

// The index checks come before any Bullet object is made, because building the tree reads vertices
// through these indices.
bool BuildMesh(const std::vector<glm::vec3>& points, const std::vector<std::uint32_t>& indices,
               std::unique_ptr<VolumeExtras>& extras) {
    if (indices.empty() || indices.size() % 3 != 0)
        return Fail("triangle mesh needs a non-empty index list, three per triangle");
    if (!std::all_of(points.begin(), points.end(), [](glm::vec3 p) { return IsFinite(p); }))
        return Fail("triangle mesh vertex is not finite");
    // Also rejects an empty vertex list, as no index is below 0.
    if (!std::all_of(indices.begin(), indices.end(), [&](std::uint32_t i) { return i < points.size(); }))
        return Fail("triangle mesh index out of range");
    auto mesh = std::make_unique<MeshData>();
    mesh->vertices.reserve(points.size() * 3);
    for (glm::vec3 p : points) mesh->vertices.insert(mesh->vertices.end(), {p.x, p.y, p.z});
    mesh->indices.assign(indices.begin(), indices.end());
    // Bullet keeps pointers into the two vectors rather than copies, so both are filled first and
    // must not be resized while the shape lives. Six indices give two triangles, with a stride of
    // three values for each triangle and each vertex.
    mesh->array = std::make_unique<btTriangleIndexVertexArray>(
        static_cast<int>(mesh->indices.size() / 3), mesh->indices.data(), 3 * int(sizeof(int)),
        static_cast<int>(points.size()), mesh->vertices.data(), 3 * int(sizeof(btScalar)));
    mesh->unscaled = std::make_unique<btBvhTriangleMeshShape>(mesh->array.get(), true);
    extras = std::make_unique<VolumeExtras>();
    // The wrapper refers to the unscaled shape and its tree, so a change of scale touches only the
    // wrapper and the tree is not rebuilt.
    extras->shape = std::make_unique<btScaledBvhTriangleMeshShape>(mesh->unscaled.get(), btVector3(1, 1, 1));
    // Moving the pointer leaves the MeshData at its address, so the references held by the shape
    // stay valid.
    extras->mesh = std::move(mesh);
    return true;
}

using RayEntry = std::optional<std::pair<float, glm::vec3>>;

// Solves t*t + 2*b*t + c = 0 for the nearer root, which requires a unit `dir`. From 5 units away,
// heading straight at a sphere of radius 1: b = -5, c = 24, disc = 1, so t = 4.
std::optional<float> RaySphere(glm::vec3 origin, glm::vec3 dir, glm::vec3 center, float radius) {
    const glm::vec3 oc = origin - center;
    const float c = glm::dot(oc, oc) - radius * radius;
    const float b = glm::dot(oc, dir);
    // Negative c means the start is inside, positive b that the ray heads away. With both ruled
    // out, the root returned below is not negative.
    if (c < 0.0f || b > 0.0f) return std::nullopt;
    const float disc = b * b - c;
    if (disc < 0.0f) return std::nullopt;
    return -b - std::sqrt(disc);
}

// A segment of zero length has no direction to project on, so t stays 0 and the answer is `a`.
glm::vec3 ClosestOnSegment(glm::vec3 p, glm::vec3 a, glm::vec3 b) {
    const glm::vec3 ab = b - a;
    const float len2 = glm::dot(ab, ab);
    const float t = len2 > 0.0f ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    return a + ab * t;
}

// The capsule is the union of two spheres and a cylinder side, so the earliest entry into any of
// them is the entry into the whole. A start inside is turned away first, since a ray starting in
// one part could still enter another.
RayEntry RayCapsule(glm::vec3 origin, glm::vec3 dir, glm::vec3 a, glm::vec3 b, float radius) {
    if (glm::distance(origin, ClosestOnSegment(origin, a, b)) < radius) return std::nullopt;
    float best = std::numeric_limits<float>::infinity();
    for (glm::vec3 cap : {a, b})
        if (auto t = RaySphere(origin, dir, cap, radius)) best = std::min(best, *t);
    // The side: points at `radius` from the axis, between the two caps.
    const glm::vec3 ba = b - a, oa = origin - a;
    // The side's quadratic is multiplied through by baba to avoid divisions. For an axis from
    // (0,-1,0) to (0,1,0), radius 1, and a ray from (5,0,0) along -x: k2 = 4, k1 = -20, k0 = 96, h
    // = 16, so t = (20 - 4) / 4 = 4.
    const float baba = glm::dot(ba, ba), bard = glm::dot(ba, dir), baoa = glm::dot(ba, oa);
    const float k2 = baba - bard * bard;
    const float k1 = baba * glm::dot(oa, dir) - baoa * bard;
    const float k0 = baba * glm::dot(oa, oa) - baoa * baoa - radius * radius * baba;
    const float h = k1 * k1 - k2 * k0;
    // k2 vanishes when the ray runs along the axis or the axis has no length; then only the caps
    // can be hit first.
    if (k2 > 1e-12f * baba && h >= 0.0f) {
        const float t = (-k1 - std::sqrt(h)) / k2;
        // Position along the axis scaled by baba, so 0 is at `a` and baba at `b`. Hits beyond
        // either end belong to the caps.
        const float y = baoa + t * bard;
        if (t >= 0.0f && y > 0.0f && y < baba) best = std::min(best, t);
    }
    if (!std::isfinite(best)) return std::nullopt;
    const glm::vec3 point = origin + dir * best;
    // The direction from the nearest axis point to the hit is the normal on the side and on both
    // caps alike.
    return std::pair{best, glm::normalize(point - ClosestOnSegment(point, a, b))};
}

// A convex polytope of planes (n, d), inside where dot(n, p) <= d, in a space
// where the ray is origin + t * dir. Returns the entry t and the normal of the
// plane entered through.
RayEntry RayPlanes(std::span<const glm::vec4> planes, glm::vec3 origin, glm::vec3 dir) {
    float enter = -std::numeric_limits<float>::infinity(), exit = std::numeric_limits<float>::infinity();
    glm::vec3 normal{0};
    for (const glm::vec4& plane : planes) {
        const glm::vec3 n{plane};
        const float denom = glm::dot(n, dir);
        const float num = plane.w - glm::dot(n, origin);
        // The ray runs parallel to this plane: starting outside means it never gets in, starting
        // inside means the plane sets no limit.
        if (std::abs(denom) < 1e-20f) {
            if (num < 0.0f) return std::nullopt;
            continue;
        }
        const float t = num / denom;
        // A negative denom means the ray crosses inwards. The latest inward crossing is the entry
        // and the earliest outward one the exit. For a box of half extent 1 and a ray from x = 3
        // along -x, the +x face gives t = -2 / -1 = 2 and the -x face t = 4 / 1 = 4.
        if (denom < 0.0f) {
            if (t > enter) enter = t, normal = n;
        } else {
            exit = std::min(exit, t);
        }
    }
    // `enter` is negative when the ray starts inside or the body lies behind it, and stays at
    // minus infinity when no plane faces the ray or there are no planes. A start exactly on a face
    // gives 0 and counts as a hit.
    if (!(enter >= 0.0f) || enter > exit) return std::nullopt;
    return std::pair{enter, normal};
}

} // namespace

// The first switch checks the input and the second stores it, so a rejected description leaves `v`
// unwritten. Hulls and meshes keep their geometry in `extras` and leave v.size alone.
bool BuildShape(const ShapeDesc& desc, Volume& v, std::unique_ptr<VolumeExtras>& extras) {
    if (!IsFinite(desc.center)) return Fail("shape center is not finite");
    switch (desc.type) {
    case ShapeType::Sphere:
        // Written as a negation so that NaN fails too; infinity is caught by the second test.
        if (!(desc.radius > 0.0f) || !std::isfinite(desc.radius)) return Fail("sphere radius must be positive");
        break; // made when needed at the volume's scale (ShapeOf)
    case ShapeType::Capsule:
        if (!(desc.radius > 0.0f) || !std::isfinite(desc.radius)) return Fail("capsule radius must be positive");
        // The height includes both caps. Exactly twice the radius is allowed and leaves a cylinder
        // of height 0.
        if (!(desc.height >= 2.0f * desc.radius) || !std::isfinite(desc.height))
            return Fail("capsule height must be at least twice its radius");
        break; // likewise
    case ShapeType::Box:
        if (!IsFinite(desc.halfExtents) ||
            !(desc.halfExtents.x > 0.0f && desc.halfExtents.y > 0.0f && desc.halfExtents.z > 0.0f))
            return Fail("box half extents must be positive");
        break; // likewise
    case ShapeType::ConvexHull:
        if (!BuildHull(desc.points, desc.hullFaces.get(), extras)) return false;
        break;
    case ShapeType::TriangleMesh:
        if (!BuildMesh(desc.points, desc.indices, extras)) return false;
        break;
    default: return Fail("unknown shape type");
    }
    v.type = desc.type;
    v.center = desc.center;
    switch (desc.type) {
    case ShapeType::Sphere: v.size = {desc.radius, 0, 0}; break;
    case ShapeType::Capsule: v.size = {desc.radius, desc.height, 0}; break;
    case ShapeType::Box: v.size = desc.halfExtents; break;
    default: break;
    }
    return true;
}

// Spheres and capsules cannot stretch unevenly, so they take the largest axis scale, while a box
// scales along each axis. A capsule of radius 0.5 and total height 2 at scale (1, 3, 2) gets
// radius 1.5 and cylinder height (2 - 1) * 3 = 3.
glm::vec3 ScaledSize(const Volume& v) {
    const glm::vec3 absScale{std::abs(ClampScale(v.scale.x)), std::abs(ClampScale(v.scale.y)),
                             std::abs(ClampScale(v.scale.z))};
    const float uniform = std::max({absScale.x, absScale.y, absScale.z});
    switch (v.type) {
    case ShapeType::Sphere: return {v.size.x * uniform, 0, 0};
    case ShapeType::Capsule: return {v.size.x * uniform, (v.size.y - 2.0f * v.size.x) * uniform, 0};
    case ShapeType::Box: return v.size * absScale;
    default: return glm::vec3(0);
    }
}

float ScaledRadius(const Volume& v) { return v.scale == glm::vec3(1) ? v.size.x : ScaledSize(v).x; }

// Scales, then turns, then moves the offset, with the sign of the scale kept: position (10,0,0),
// center (1,0,0) and scale (-2,1,1) without rotation give (8,0,0).
glm::vec3 Origin(const Volume& v) {
    if (v.center == glm::vec3(0)) return v.position; // most volumes: a vertex's sphere
    const glm::vec3 signedScale{ClampScale(v.scale.x), ClampScale(v.scale.y), ClampScale(v.scale.z)};
    return v.position + v.rotation * (signedScale * v.center);
}

void PlaceVolume(Volume& v, VolumeExtras* extras, bool rescale) {
    // Primitives ignore `rescale`, as ShapeOf sizes them from v.scale each time. A hull or mesh
    // must have extras here, and its new scale has to be set before the bounds are read below.
    if (rescale && (v.type == ShapeType::ConvexHull || v.type == ShapeType::TriangleMesh))
        extras->shape->setLocalScaling(btVector3(ClampScale(v.scale.x), ClampScale(v.scale.y), ClampScale(v.scale.z)));
    btVector3 boundsMin, boundsMax;
    const ShapeOf shape(v, extras);
    shape.get()->getAabb(Placement(v), boundsMin, boundsMax);
    v.boundsMin = ToGlm(boundsMin);
    v.boundsMax = ToGlm(boundsMax);
}

// Primitives are made afresh from their scaled size, so repeated scale
// changes do not accumulate rounding.
ShapeOf::ShapeOf(const Volume& v, const VolumeExtras* extras) {
    const glm::vec3 scaled = ScaledSize(v);
    switch (v.type) {
    case ShapeType::Sphere:
        m_sphere.emplace(scaled.x);
        // Points into this very object, which is why ShapeOf cannot be copied.
        m_shape = &*m_sphere;
        break;
    case ShapeType::Capsule:
        m_capsule.emplace(scaled.x, scaled.y);
        m_shape = &*m_capsule;
        break;
    case ShapeType::Box:
        m_box.emplace(ToBt(scaled));
        m_box->setMargin(0.0f); // keeps box-vs-convex tests from rounding the corners
        m_shape = &*m_box;
        break;
    case ShapeType::ConvexHull:
    // Borrowed from the extras, which must outlive this object.
    case ShapeType::TriangleMesh: m_shape = extras->shape.get(); break;
    }
}

btTransform Placement(const Volume& v) {
    const glm::quat& r = v.rotation;
    // Bullet takes the quaternion with w last. The scale is no part of the transform; the shape
    // carries it.
    return btTransform(btQuaternion(r.x, r.y, r.z, r.w), ToBt(Origin(v)));
}

// The object holds only a pointer to the shape, and a primitive's shape ends with its ShapeOf, so
// the object is set up anew for each test. The cast is there because Bullet's setter takes a
// non-const pointer.
btCollisionObject& StandIn(btCollisionObject& object, const Volume& v, const btCollisionShape* shape) {
    object.setCollisionShape(const_cast<btCollisionShape*>(shape));
    object.setWorldTransform(Placement(v));
    return object;
}

bool Touching(const Volume& a, const VolumeExtras* extrasA, const Volume& b, const VolumeExtras* extrasB,
              StandIns& standIns, btCollisionDispatcher& dispatcher, const btDispatcherInfo& info) {
    constexpr float kTolerance = PhysicsWorld::kTouchTolerance;
    // Sphere pairs, the bulk of most worlds, are compared directly; every
    // other pair goes through Bullet's closest-point algorithms. (GJK distance
    // alone misses some penetrations of sharp boxes, so it is no shortcut.)
    if (a.type == ShapeType::Sphere && b.type == ShapeType::Sphere) {
        const float reach = ScaledRadius(a) + ScaledRadius(b) + kTolerance;
        const glm::vec3 apart = Origin(a) - Origin(b);
        // Squares are compared to save the root; both sides are non-negative, so the order is the
        // same.
        return glm::dot(apart, apart) <= reach * reach;
    }
    // Takes the reported contacts in place of a manifold and keeps only the yes or no.
    struct Touch final : btManifoldResult {
        using btManifoldResult::btManifoldResult;
        bool touching = false;
        void addContactPoint(const btVector3&, const btVector3&, btScalar depth) override {
            // `depth` is a signed distance, negative when the shapes overlap. One near enough
            // contact settles it, whatever the others report.
            touching |= depth <= kTolerance;
        }
    };
    const ShapeOf shapeA(a, extrasA), shapeB(b, extrasB);
    const btCollisionObject& objectA = StandIn(standIns.a, a, shapeA.get());
    const btCollisionObject& objectB = StandIn(standIns.b, b, shapeB.get());
    // The wrappers refer to the shape, the object and its transform, so all of these stay in scope
    // until the algorithm has finished.
    const btCollisionObjectWrapper wa(nullptr, shapeA.get(), &objectA, objectA.getWorldTransform(), -1, -1);
    const btCollisionObjectWrapper wb(nullptr, shapeB.get(), &objectB, objectB.getWorldTransform(), -1, -1);
    btCollisionAlgorithm* algorithm = dispatcher.findAlgorithm(&wa, &wb, nullptr, BT_CLOSEST_POINT_ALGORITHMS);
    if (!algorithm) return false;
    Touch touch(&wa, &wb);
    // Lets the algorithm report gaps up to the tolerance; at its default of zero, shapes slightly
    // apart could go unreported.
    touch.m_closestPointDistanceThreshold = kTolerance;
    algorithm->processCollision(&wa, &wb, info, &touch);
    // The algorithm was constructed in memory owned by the dispatcher, so it is destroyed by hand
    // and the memory handed back, in that order, instead of using delete.
    algorithm->~btCollisionAlgorithm();
    dispatcher.freeCollisionAlgorithm(algorithm);
    return touch.touching;
}

std::optional<std::pair<float, glm::vec3>> RayVolume(const Volume& v, const VolumeExtras* extras, glm::vec3 origin,
                                                     glm::vec3 dir, float length, btCollisionObject& standIn) {
    const glm::vec3 center = Origin(v);
    const ShapeOf shape(v, extras);
    RayEntry entry;
    switch (v.type) {
    case ShapeType::Sphere: {
        const float radius = static_cast<const btSphereShape*>(shape.get())->getRadius();
        if (auto t = RaySphere(origin, dir, center, radius))
            entry = std::pair{*t, glm::normalize(origin + dir * *t - center)};
        break;
    }
    case ShapeType::Capsule: {
        const auto* capsule = static_cast<const btCapsuleShape*>(shape.get());
        // Half the cylinder without the caps, turned into world space, so center plus and minus
        // this are the cap centres.
        const glm::vec3 axis = v.rotation * glm::vec3(0, capsule->getHalfHeight(), 0);
        entry = RayCapsule(origin, dir, center - axis, center + axis, capsule->getRadius());
        break;
    }
    case ShapeType::Box:
    case ShapeType::ConvexHull: {
        std::array<glm::vec4, 6> boxPlanes;
        std::span<const glm::vec4> planes;
        // A box may have extras too, for its overlap partners; its empty plane list is then
        // replaced below.
        if (extras) planes = extras->planes;
        if (v.type == ShapeType::Box) {
            // The box was made at its final size, so these planes are already scaled and the local
            // scaling below is 1.
            const glm::vec3 h = ToGlm(static_cast<const btBoxShape*>(shape.get())->getHalfExtentsWithMargin());
            boxPlanes = {
                {{1, 0, 0, h.x}, {-1, 0, 0, h.x}, {0, 1, 0, h.y}, {0, -1, 0, h.y}, {0, 0, 1, h.z}, {0, 0, -1, h.z}}};
            planes = boxPlanes;
        }
        // In the shape's unscaled local space the ray keeps its parameter t;
        // normals come back through the inverse scale.
        const glm::vec3 scale = ToGlm(shape.get()->getLocalScaling());
        const glm::quat inverse = glm::inverse(v.rotation);
        // The direction is deliberately not normalized after the division, so t remains a world
        // distance. With a hull scaled by 2, a start 6 away becomes 3 and the direction 0.5; a
        // face at local 1 gives t = (1 - 3) / -0.5 = 4, the true gap between 6 and 2.
        if (auto local = RayPlanes(planes, (inverse * (origin - center)) / scale, (inverse * dir) / scale))
            entry = std::pair{local->first, glm::normalize(v.rotation * (local->second / scale))};
        break;
    }
    case ShapeType::TriangleMesh: {
        struct Closest final : btCollisionWorld::RayResultCallback {
            btVector3 normal;
            btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool) override {
                // Bullet looks only for hits nearer than this fraction, so the last one recorded
                // is the nearest.
                m_closestHitFraction = result.m_hitFraction;
                // hasHit() tests this pointer, so without it each hit would pass for a miss.
                m_collisionObject = result.m_collisionObject;
                normal = result.m_hitNormalLocal; // world space, but of the unscaled triangle
                return result.m_hitFraction;
            }
        };
        Closest closest;
        const btTransform from(btQuaternion::getIdentity(), ToBt(origin));
        const btTransform to(btQuaternion::getIdentity(), ToBt(origin + dir * length));
        btCollisionObject& object = StandIn(standIn, v, shape.get());
        btCollisionWorld::rayTestSingle(from, to, &object, extras->shape.get(), object.getWorldTransform(), closest);
        if (closest.hasHit()) {
            const glm::vec3 scale = ToGlm(extras->shape->getLocalScaling());
            const glm::vec3 local = glm::inverse(v.rotation) * ToGlm(closest.normal);
            // The fraction times the length is the distance. Normals scale by the inverse: at
            // scale (2,1,1) a local normal along (1,1,0) turns towards (0.5,1,0).
            entry = std::pair{closest.m_closestHitFraction * length, glm::normalize(v.rotation * (local / scale))};
        }
        break;
    }
    }
    // The convex cases ignore `length` while solving, so hits past the end are dropped here, along
    // with normals that could not be normalized.
    if (!entry || entry->first > length || !IsFinite(entry->second)) return std::nullopt;
    // A mesh triangle can be hit from behind, where its normal points along the ray.
    if (glm::dot(entry->second, dir) > 0.0f) entry->second = -entry->second;
    return entry;
}

// The hull of `count` points: its corners (into `corners`) and its faces.
HullFaces ComputeHull(const glm::vec3* points, int count, std::vector<glm::vec3>& corners) {
    btConvexHullComputer hull;
    // Takes the address of the first point, so `count` must be at least 1. The two zeros ask for
    // no shrinking of the hull.
    hull.compute(&points[0].x, sizeof(glm::vec3), count, 0.0f, 0.0f);
    HullFaces out;
    glm::vec3 mean{0};
    corners.clear();
    for (int i = 0; i < hull.vertices.size(); ++i) {
        corners.push_back(ToGlm(hull.vertices[i]));
        // The average of the corners lies inside the hull and serves below to tell outward from
        // inward.
        mean += ToGlm(hull.vertices[i]) / float(hull.vertices.size());
    }
    for (int f = 0; f < hull.faces.size(); ++f) {
        // Newell's normal stays accurate for faces with nearly collinear corners.
        const btConvexHullComputer::Edge* first = &hull.edges[hull.faces[f]];
        const btConvexHullComputer::Edge* e = first;
        glm::vec3 normal{0}, faceMean{0};
        // Counts this face's corners and hides the parameter of the same name until the loop body
        // ends.
        int corners = 0;
        do {
            const glm::vec3 a = ToGlm(hull.vertices[e->getSourceVertex()]);
            const glm::vec3 b = ToGlm(hull.vertices[e->getTargetVertex()]);
            // The sum is the face normal times twice its area: a unit square in the xy plane,
            // walked counterclockwise, adds up to (0, 0, 2).
            normal += glm::vec3((a.y - b.y) * (a.z + b.z), (a.z - b.z) * (a.x + b.x), (a.x - b.x) * (a.y + b.y));
            faceMean += a;
            ++corners;
            e = e->getNextEdgeOfFace();
        } while (e != first);
        faceMean /= float(corners);
        normal = glm::normalize(normal);
        // Forces the normal away from the centre, whichever way the edges were walked.
        if (glm::dot(normal, faceMean - mean) < 0.0f) normal = -normal;
        out.planes.push_back({normal, glm::dot(normal, faceMean)});
    }
    out.cornerCount = corners.size();
    // Taken over the corners in their output order, so a caller that reorders or edits them makes
    // BuildHull compute the faces again.
    out.fingerprint = Fingerprint(corners);
    return out;
}

} // namespace eng::detail

namespace eng {

namespace {

// The points that may be corners of the hull of `points`: those not strictly
// inside the hull of the extreme points along a fixed set of directions.
// That inner hull lies within the whole hull, so a point well inside it is
// inside the whole hull and never a corner; leaving such points out changes
// nothing in the hull but the time it takes (for a model of many thousand
// vertices, most of them lie inside). The extremes along the axes stay, so
// the hull computer's quantizing grid, set by the points' bounds, stays too.
std::vector<glm::vec3> PossibleCorners(const std::vector<glm::vec3>& points) {
    constexpr std::size_t kWorthFiltering = 1024;
    if (points.size() < kWorthFiltering) return points;
    std::vector<glm::vec3> directions;
    // The outer layer of a 5 by 5 by 5 grid: 125 - 27 = 98 directions, among them both ways along
    // each axis. Their lengths differ, which does no harm as points are compared only within one
    // direction.
    for (int x = -2; x <= 2; ++x)
        for (int y = -2; y <= 2; ++y)
            for (int z = -2; z <= 2; ++z)
                if (std::max({std::abs(x), std::abs(y), std::abs(z)}) == 2) directions.emplace_back(x, y, z);
    std::vector<float> best(directions.size(), std::numeric_limits<float>::lowest());
    std::vector<std::size_t> extreme(directions.size(), 0);
    glm::vec3 lo = points[0], hi = points[0];
    for (std::size_t i = 0; i < points.size(); ++i) {
        lo = glm::min(lo, points[i]);
        hi = glm::max(hi, points[i]);
        for (std::size_t d = 0; d < directions.size(); ++d) {
            const float along = glm::dot(points[i], directions[d]);
            if (along > best[d]) {
                best[d] = along;
                extreme[d] = i;
            }
        }
    }
    std::vector<glm::vec3> inner;
    // A point that is extreme in several directions is added once for each.
    for (std::size_t i : extreme) inner.push_back(points[i]);
    btConvexHullComputer hull;
    hull.compute(&inner[0].x, sizeof(glm::vec3), static_cast<int>(inner.size()), 0.0f, 0.0f);
    // Too few faces to enclose a volume, so nothing can be ruled out and all points go on to the
    // full hull.
    if (hull.faces.size() < 4) return points;
    // Outward planes (n, d) of the inner hull, with the margin taken off d:
    // only points inside by more than the margin are left out.
    const float margin = 1e-5f * glm::length(hi - lo) + 1e-30f;
    std::vector<glm::vec4> planes;
    for (int f = 0; f < hull.faces.size(); ++f) {
        const btConvexHullComputer::Edge* first = &hull.edges[hull.faces[f]];
        const btConvexHullComputer::Edge* e = first;
        // Summed in double so that rounding in the planes stays small beside the margin.
        glm::dvec3 normal{0}, mean{0};
        int corners = 0;
        do {
            const glm::dvec3 a = glm::dvec3(detail::ToGlm(hull.vertices[e->getSourceVertex()]));
            const glm::dvec3 b = glm::dvec3(detail::ToGlm(hull.vertices[e->getTargetVertex()]));
            normal += glm::dvec3((a.y - b.y) * (a.z + b.z), (a.z - b.z) * (a.x + b.x), (a.x - b.x) * (a.y + b.y));
            mean += a;
            ++corners;
            e = e->getNextEdgeOfFace();
        } while (e != first);
        const double length = glm::length(normal);
        // A face without area gives no usable plane; returning all points costs time but not
        // correctness.
        if (!(length > 0)) return points;
        normal /= length;
        mean /= double(corners);
        planes.emplace_back(glm::vec3(normal), float(glm::dot(normal, mean)) - margin);
    }
    std::vector<glm::vec3> kept;
    kept.reserve(points.size() / 2);
    for (const glm::vec3& p : points) {
        // One plane that the point reaches or passes is enough to keep it. The inner hull's own
        // corners lie on their planes, above the lowered limit, and are therefore kept.
        bool inside = true;
        for (const glm::vec4& plane : planes)
            if (glm::dot(glm::vec3(plane), p) >= plane.w) {
                inside = false;
                break;
            }
        if (!inside) kept.push_back(p);
    }
    return kept;
}

} // namespace

ShapeDesc ConvexHullOf(const std::vector<glm::vec3>& points) {
    std::vector<glm::vec3> usable;
    usable.reserve(points.size());
    for (glm::vec3 p : points)
        if (detail::IsFinite(p)) usable.push_back(p);
    if (usable.size() != points.size()) Log::Error("ConvexHullOf: points that are not finite are left out");
    ShapeDesc shape;
    if (usable.empty()) {
        Log::Error("ConvexHullOf: no points to wrap; a default sphere stands in");
        return shape;
    }
    // Fewer than four points, or a flat cloud, cannot make a hull and falls through to the box at
    // the end.
    if (usable.size() >= 4 && detail::SpansVolume(usable)) {
        // Only the corners are kept: a model of many thousand vertices has a
        // hull of a few hundred, and the description is copied with clones.
        const std::vector<glm::vec3> candidates = PossibleCorners(usable);
        // The corners go straight into shape.points, in the order the fingerprint was taken over,
        // which is what lets BuildHull accept the attached faces.
        detail::HullFaces faces =
            detail::ComputeHull(candidates.data(), static_cast<int>(candidates.size()), shape.points);
        if (shape.points.size() >= 4) {
            shape.type = ShapeType::ConvexHull;
            // Tests the computed corners again, since BuildHull applies this same test to them and
            // would reject the description.
            if (detail::SpansVolume(shape.points)) {
                shape.hullFaces = std::make_shared<const detail::HullFaces>(std::move(faces));
                return shape;
            }
        }
        // The box below is described by center and half extents alone, so leftover corners are
        // dropped.
        shape.points.clear();
    }
    glm::vec3 lo = usable[0], hi = usable[0];
    for (glm::vec3 p : usable) {
        lo = glm::min(lo, p);
        hi = glm::max(hi, p);
    }
    shape.type = ShapeType::Box;
    shape.center = (lo + hi) * 0.5f;
    // Gives a flat side some thickness: points spanning 4 by 0 by 2 get half extents of 2, half of
    // kMinHullThickness, and 1, provided the minimum is smaller than the other sides. BuildShape
    // rejects a half extent of zero.
    shape.halfExtents = glm::max((hi - lo) * 0.5f, glm::vec3(kMinHullThickness * 0.5f));
    return shape;
}

} // namespace eng
