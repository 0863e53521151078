#include "engine/physics/PhysicsWorld.h"

#include "engine/base/Log.h"

#include <glm/glm.hpp>

#include <BulletCollision/CollisionShapes/btScaledBvhTriangleMeshShape.h>
#include <LinearMath/btConvexHullComputer.h>
#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <limits>
#include <span>
#include <string>
#include <utility>

namespace eng {

namespace {

constexpr float kMinScale = 1e-4f;

bool IsFinite(glm::vec3 v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }

bool IsFinite(glm::quat q) { return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w); }

btVector3 ToBt(glm::vec3 v) { return {v.x, v.y, v.z}; }

glm::vec3 ToGlm(const btVector3& v) { return {v.x(), v.y(), v.z()}; }

float ClampScale(float s) { return std::abs(s) < kMinScale ? std::copysign(kMinScale, s) : s; }

// Normalized rotation, or nothing when it is zero or not finite.
std::optional<glm::quat> CheckedRotation(glm::quat q) {
    if (!IsFinite(q)) return std::nullopt;
    const float len = glm::length(q);
    if (!(len > 1e-6f)) return std::nullopt;
    return q / len;
}

std::uint64_t PairKey(std::uint32_t a, std::uint32_t b) {
    if (a > b) std::swap(a, b);
    return (std::uint64_t(a) << 32) | b;
}

bool EventLess(const TriggerEvent& a, const TriggerEvent& b) {
    if (a.self.index != b.self.index) return a.self.index < b.self.index;
    if (a.other.index != b.other.index) return a.other.index < b.other.index;
    return a.other.generation < b.other.generation;
}

// True when the points span a volume: a tetrahedron of them is not flat.
bool SpansVolume(const std::vector<glm::vec3>& points) {
    const glm::vec3 p0 = points[0];
    auto farthest = [&](auto&& distance) {
        std::size_t best = 0;
        float bestDistance = -1.0f;
        for (std::size_t i = 0; i < points.size(); ++i) {
            const float d = distance(points[i]);
            if (d > bestDistance) bestDistance = d, best = i;
        }
        return std::pair{points[best], bestDistance};
    };
    const auto [p1, extent] = farthest([&](glm::vec3 p) { return glm::length(p - p0); });
    if (!(extent > 0.0f)) return false;
    const float eps = 1e-5f * extent;
    const glm::vec3 axis = (p1 - p0) / extent;
    const auto [p2, lineDistance] = farthest([&](glm::vec3 p) { return glm::length(glm::cross(p - p0, axis)); });
    if (lineDistance <= eps) return false;
    const glm::vec3 normal = glm::normalize(glm::cross(p1 - p0, p2 - p0));
    const auto [p3, planeDistance] = farthest([&](glm::vec3 p) { return std::abs(glm::dot(p - p0, normal)); });
    (void)p3;
    return planeDistance > eps;
}

// Vertex and index storage a triangle mesh shape reads from; owned by the volume.
struct MeshData {
    std::vector<btScalar> vertices;
    std::vector<int> indices;
    std::unique_ptr<btTriangleIndexVertexArray> array;
    std::unique_ptr<btBvhTriangleMeshShape> unscaled;
};

struct Volume {
    std::unique_ptr<btCollisionObject> object;
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<MeshData> mesh;
    ShapeType type = ShapeType::Sphere;
    glm::vec3 center{0};
    float radius = 0.0f;
    float height = 0.0f;
    glm::vec3 halfExtents{0};
    glm::vec3 position{0};
    glm::quat rotation{1, 0, 0, 0};
    glm::vec3 scale{1};
    std::vector<glm::vec4> planes;       // hull faces in unscaled local space, for raycasts
    std::vector<std::uint32_t> partners; // slot indices of the volumes overlapping this one
    std::uint64_t user = 0;
    std::uint32_t generation = 1; // of the current occupant, or the next one when free
    std::uint32_t queryStamp = 0; // the Step that last queried this volume's overlaps
    glm::vec3 boundsMin{0}, boundsMax{0}; // tight world bounds of the shape
    int layer = 0;
    bool alive = false;
    bool isTrigger = false;
    bool dirty = false;
};

// Where a ray (unit `dir`, up to `length`) first enters a volume, and the unit
// surface normal there facing the ray. Nothing when it misses, or when it
// starts inside a convex volume.
using RayEntry = std::optional<std::pair<float, glm::vec3>>;

std::optional<float> RaySphere(glm::vec3 origin, glm::vec3 dir, glm::vec3 center, float radius) {
    const glm::vec3 oc = origin - center;
    const float c = glm::dot(oc, oc) - radius * radius;
    const float b = glm::dot(oc, dir);
    if (c < 0.0f || b > 0.0f) return std::nullopt;
    const float disc = b * b - c;
    if (disc < 0.0f) return std::nullopt;
    return -b - std::sqrt(disc);
}

glm::vec3 ClosestOnSegment(glm::vec3 p, glm::vec3 a, glm::vec3 b) {
    const glm::vec3 ab = b - a;
    const float len2 = glm::dot(ab, ab);
    const float t = len2 > 0.0f ? std::clamp(glm::dot(p - a, ab) / len2, 0.0f, 1.0f) : 0.0f;
    return a + ab * t;
}

RayEntry RayCapsule(glm::vec3 origin, glm::vec3 dir, glm::vec3 a, glm::vec3 b, float radius) {
    if (glm::distance(origin, ClosestOnSegment(origin, a, b)) < radius) return std::nullopt;
    float best = std::numeric_limits<float>::infinity();
    for (glm::vec3 cap : {a, b})
        if (auto t = RaySphere(origin, dir, cap, radius)) best = std::min(best, *t);
    // The side: points at `radius` from the axis, between the two caps.
    const glm::vec3 ba = b - a, oa = origin - a;
    const float baba = glm::dot(ba, ba), bard = glm::dot(ba, dir), baoa = glm::dot(ba, oa);
    const float k2 = baba - bard * bard;
    const float k1 = baba * glm::dot(oa, dir) - baoa * bard;
    const float k0 = baba * glm::dot(oa, oa) - baoa * baoa - radius * radius * baba;
    const float h = k1 * k1 - k2 * k0;
    if (k2 > 1e-12f * baba && h >= 0.0f) {
        const float t = (-k1 - std::sqrt(h)) / k2;
        const float y = baoa + t * bard;
        if (t >= 0.0f && y > 0.0f && y < baba) best = std::min(best, t);
    }
    if (!std::isfinite(best)) return std::nullopt;
    const glm::vec3 point = origin + dir * best;
    return std::pair{best, glm::normalize(point - ClosestOnSegment(point, a, b))};
}

// A convex polytope given by planes (n, d), inside where dot(n, p) <= d, in a
// space where the ray is `origin + t * dir`. Returns the entry t and the plane
// normal entered through.
RayEntry RayPlanes(std::span<const glm::vec4> planes, glm::vec3 origin, glm::vec3 dir) {
    float enter = -std::numeric_limits<float>::infinity(), exit = std::numeric_limits<float>::infinity();
    glm::vec3 normal{0};
    for (const glm::vec4& plane : planes) {
        const glm::vec3 n{plane};
        const float denom = glm::dot(n, dir);
        const float num = plane.w - glm::dot(n, origin);
        if (std::abs(denom) < 1e-20f) {
            if (num < 0.0f) return std::nullopt;
            continue;
        }
        const float t = num / denom;
        if (denom < 0.0f) {
            if (t > enter) enter = t, normal = n;
        } else {
            exit = std::min(exit, t);
        }
    }
    if (!(enter >= 0.0f) || enter > exit) return std::nullopt;
    return std::pair{enter, normal};
}

RayEntry RayVolume(const Volume& v, glm::vec3 origin, glm::vec3 dir, float length) {
    const btTransform& transform = v.object->getWorldTransform();
    const glm::vec3 center = ToGlm(transform.getOrigin());
    RayEntry entry;
    switch (v.type) {
    case ShapeType::Sphere: {
        const float radius = static_cast<const btSphereShape*>(v.shape.get())->getRadius();
        if (auto t = RaySphere(origin, dir, center, radius))
            entry = std::pair{*t, glm::normalize(origin + dir * *t - center)};
        break;
    }
    case ShapeType::Capsule: {
        const auto* capsule = static_cast<const btCapsuleShape*>(v.shape.get());
        const glm::vec3 axis = v.rotation * glm::vec3(0, capsule->getHalfHeight(), 0);
        entry = RayCapsule(origin, dir, center - axis, center + axis, capsule->getRadius());
        break;
    }
    case ShapeType::Box:
    case ShapeType::ConvexHull: {
        std::array<glm::vec4, 6> boxPlanes;
        std::span<const glm::vec4> planes = v.planes;
        if (v.type == ShapeType::Box) {
            const glm::vec3 h = ToGlm(static_cast<const btBoxShape*>(v.shape.get())->getHalfExtentsWithMargin());
            boxPlanes = {{{1, 0, 0, h.x}, {-1, 0, 0, h.x}, {0, 1, 0, h.y}, {0, -1, 0, h.y}, {0, 0, 1, h.z}, {0, 0, -1, h.z}}};
            planes = boxPlanes;
        }
        // In the shape's unscaled local space the ray keeps its parameter t;
        // normals go back through the inverse scale.
        const glm::vec3 scale = ToGlm(v.shape->getLocalScaling());
        const glm::quat inverse = glm::inverse(v.rotation);
        if (auto local = RayPlanes(planes, (inverse * (origin - center)) / scale, (inverse * dir) / scale))
            entry = std::pair{local->first, glm::normalize(v.rotation * (local->second / scale))};
        break;
    }
    case ShapeType::TriangleMesh: {
        struct Closest final : btCollisionWorld::RayResultCallback {
            btVector3 normal;
            btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool) override {
                m_closestHitFraction = result.m_hitFraction;
                m_collisionObject = result.m_collisionObject;
                normal = result.m_hitNormalLocal; // in world space, but of the unscaled triangle
                return result.m_hitFraction;
            }
        };
        Closest closest;
        const btTransform from(btQuaternion::getIdentity(), ToBt(origin));
        const btTransform to(btQuaternion::getIdentity(), ToBt(origin + dir * length));
        btCollisionWorld::rayTestSingle(from, to, v.object.get(), v.shape.get(), transform, closest);
        if (closest.hasHit()) {
            const glm::vec3 scale = ToGlm(v.shape->getLocalScaling());
            const glm::vec3 local = glm::inverse(v.rotation) * ToGlm(closest.normal);
            entry = std::pair{closest.m_closestHitFraction * length, glm::normalize(v.rotation * (local / scale))};
        }
        break;
    }
    }
    if (!entry || entry->first > length || !IsFinite(entry->second)) return std::nullopt;
    if (glm::dot(entry->second, dir) > 0.0f) entry->second = -entry->second;
    return entry;
}

} // namespace

struct PhysicsWorld::Impl {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btNullPairCache pairCache; // overlaps are queried per changed volume, never cached as broadphase pairs
    btDbvtBroadphase broadphase{&pairCache};
    btCollisionWorld world{&dispatcher, &broadphase, &config};

    std::vector<Volume> volumes;
    std::vector<std::uint32_t> freeSlots;
    std::vector<std::uint32_t> dirty;
    std::vector<TriggerEvent> pendingLeaves; // from Remove, delivered at the next Step
    std::array<std::uint32_t, kLayerCount> collides;
    std::array<std::size_t, kLayerCount> layerVolumes{};
    std::uint32_t layersToRecheck = 0;
    std::uint32_t stepStamp = 0;
    std::size_t count = 0;

    std::vector<std::uint32_t> scratchFound;
    std::vector<std::uint64_t> scratchOld, scratchNew, scratchDiff;

    Impl() {
        collides.fill(~0u);
        broadphase.m_deferedcollide = true;
        world.setForceUpdateAllAabbs(false);
    }

    ~Impl() {
        for (Volume& v : volumes)
            if (v.alive) world.removeCollisionObject(v.object.get());
    }

    Volume* Find(VolumeId id) {
        if (!id || id.index >= volumes.size()) return nullptr;
        Volume& v = volumes[id.index];
        return v.alive && v.generation == id.generation ? &v : nullptr;
    }

    const Volume* Find(VolumeId id) const { return const_cast<Impl*>(this)->Find(id); }

    VolumeId IdOf(std::uint32_t index) const { return {index, volumes[index].generation}; }

    bool PairAllowed(const Volume& a, const Volume& b) const {
        return (a.isTrigger || b.isTrigger) && ((collides[a.layer] >> b.layer) & 1u);
    }

    void MarkDirty(std::uint32_t index) {
        Volume& v = volumes[index];
        if (v.dirty) return;
        v.dirty = true;
        dirty.push_back(index);
    }

    // Gives the shape the volume's scale (see VolumeDesc) and places the object.
    void ApplyTransform(Volume& v, bool scaleChanged) {
        const glm::vec3 signedScale{ClampScale(v.scale.x), ClampScale(v.scale.y), ClampScale(v.scale.z)};
        const glm::vec3 absScale = glm::abs(signedScale);
        const float uniform = std::max({absScale.x, absScale.y, absScale.z});
        if (scaleChanged) {
            switch (v.type) {
            case ShapeType::Sphere: static_cast<btSphereShape*>(v.shape.get())->setUnscaledRadius(v.radius * uniform); break;
            case ShapeType::Capsule: {
                const float cylinder = std::max(0.0f, v.height - 2.0f * v.radius) * uniform;
                v.shape = std::make_unique<btCapsuleShape>(v.radius * uniform, cylinder);
                break;
            }
            case ShapeType::Box:
                v.shape = std::make_unique<btBoxShape>(ToBt(v.halfExtents * absScale));
                v.shape->setMargin(0.0f);
                break;
            case ShapeType::ConvexHull:
            case ShapeType::TriangleMesh: v.shape->setLocalScaling(ToBt(signedScale)); break;
            }
            v.object->setCollisionShape(v.shape.get());
        }
        const glm::vec3 origin = v.position + v.rotation * (signedScale * v.center);
        const glm::quat& r = v.rotation;
        v.object->setWorldTransform(btTransform(btQuaternion(r.x, r.y, r.z, r.w), ToBt(origin)));
        btVector3 boundsMin, boundsMax;
        v.shape->getAabb(v.object->getWorldTransform(), boundsMin, boundsMax);
        v.boundsMin = ToGlm(boundsMin);
        v.boundsMax = ToGlm(boundsMax);
    }

    // Whether two volumes' shapes touch (within kTouchTolerance). Spheres,
    // the bulk of most worlds, are compared directly; every other pair goes
    // through Bullet's closest-point algorithms. (GJK distance alone misses
    // some penetrations of sharp boxes, so it is not used as a shortcut.)
    bool Touching(const Volume& a, const Volume& b) {
        const btCollisionObject* objectA = a.object.get();
        const btCollisionObject* objectB = b.object.get();
        const btTransform& ta = objectA->getWorldTransform();
        const btTransform& tb = objectB->getWorldTransform();
        if (a.type == ShapeType::Sphere && b.type == ShapeType::Sphere) {
            const float reach = static_cast<const btSphereShape*>(a.shape.get())->getRadius() +
                                static_cast<const btSphereShape*>(b.shape.get())->getRadius() + kTouchTolerance;
            return ta.getOrigin().distance2(tb.getOrigin()) <= reach * reach;
        }
        struct Touch final : btManifoldResult {
            using btManifoldResult::btManifoldResult;
            bool touching = false;
            void addContactPoint(const btVector3&, const btVector3&, btScalar depth) override {
                touching |= depth <= kTouchTolerance;
            }
        };
        const btCollisionObjectWrapper wa(nullptr, objectA->getCollisionShape(), objectA, ta, -1, -1);
        const btCollisionObjectWrapper wb(nullptr, objectB->getCollisionShape(), objectB, tb, -1, -1);
        btCollisionAlgorithm* algorithm = dispatcher.findAlgorithm(&wa, &wb, nullptr, BT_CLOSEST_POINT_ALGORITHMS);
        if (!algorithm) return false;
        Touch touch(&wa, &wb);
        touch.m_closestPointDistanceThreshold = kTouchTolerance;
        algorithm->processCollision(&wa, &wb, world.getDispatchInfo(), &touch);
        algorithm->~btCollisionAlgorithm();
        dispatcher.freeCollisionAlgorithm(algorithm);
        return touch.touching;
    }

    // Appends to `found` the slot indices of volumes touching `index`, except
    // those already queried this Step (their query covered the pair). The
    // query box is grown by the touch tolerance so exactly touching shapes
    // are not lost to their bounding boxes.
    void CollectOverlaps(std::uint32_t index, std::vector<std::uint32_t>& found) {
        struct Query final : btBroadphaseAabbCallback {
            Impl* impl;
            std::uint32_t index;
            std::vector<std::uint32_t>* found;

            bool process(const btBroadphaseProxy* proxy) override {
                const auto other = static_cast<std::uint32_t>(
                    static_cast<const btCollisionObject*>(proxy->m_clientObject)->getUserIndex());
                const Volume& self = impl->volumes[index];
                const Volume& partner = impl->volumes[other];
                if (other == index || partner.queryStamp == impl->stepStamp || !impl->PairAllowed(self, partner))
                    return true;
                // Broadphase leaves are padded for motion; most candidates fail the tight test.
                const glm::vec3 grow(kTouchTolerance);
                if (glm::any(glm::lessThan(self.boundsMax + grow, partner.boundsMin)) ||
                    glm::any(glm::lessThan(partner.boundsMax + grow, self.boundsMin)))
                    return true;
                if (impl->Touching(self, partner)) found->push_back(other);
                return true;
            }
        };
        Query query;
        query.impl = this;
        query.index = index;
        query.found = &found;
        Volume& v = volumes[index];
        v.queryStamp = stepStamp;
        const glm::vec3 grow(kTouchTolerance);
        broadphase.aabbTest(ToBt(v.boundsMin - grow), ToBt(v.boundsMax + grow), query);
    }

    static void Unlink(Volume& v, std::uint32_t partner) {
        auto it = std::find(v.partners.begin(), v.partners.end(), partner);
        if (it != v.partners.end()) {
            *it = v.partners.back();
            v.partners.pop_back();
        }
    }

    void RaycastInto(glm::vec3 origin, glm::vec3 direction, float maxDistance, std::uint32_t layerMask, bool all,
                     std::vector<RaycastHit>& out) const;
};

namespace {

// Builds the unscaled shape of a volume; logs and returns false for bad input.
bool BuildShape(const ShapeDesc& desc, Volume& v) {
    auto fail = [](const char* what) {
        Log::Error(std::string("PhysicsWorld::Add: ") + what);
        return false;
    };
    if (!IsFinite(desc.center)) return fail("shape center is not finite");
    switch (desc.type) {
    case ShapeType::Sphere:
        if (!(desc.radius > 0.0f) || !std::isfinite(desc.radius)) return fail("sphere radius must be positive");
        v.shape = std::make_unique<btSphereShape>(desc.radius);
        break;
    case ShapeType::Capsule:
        if (!(desc.radius > 0.0f) || !std::isfinite(desc.radius)) return fail("capsule radius must be positive");
        if (!(desc.height >= 2.0f * desc.radius) || !std::isfinite(desc.height))
            return fail("capsule height must be at least twice its radius");
        v.shape = std::make_unique<btCapsuleShape>(desc.radius, desc.height - 2.0f * desc.radius);
        break;
    case ShapeType::Box:
        if (!IsFinite(desc.halfExtents) || !(desc.halfExtents.x > 0.0f && desc.halfExtents.y > 0.0f &&
                                             desc.halfExtents.z > 0.0f))
            return fail("box half extents must be positive");
        v.shape = std::make_unique<btBoxShape>(ToBt(desc.halfExtents));
        break;
    case ShapeType::ConvexHull: {
        if (desc.points.size() < 4) return fail("convex hull needs at least 4 points");
        if (!std::all_of(desc.points.begin(), desc.points.end(), [](glm::vec3 p) { return IsFinite(p); }))
            return fail("convex hull point is not finite");
        if (!SpansVolume(desc.points)) return fail("convex hull points are flat");
        btConvexHullComputer hull;
        hull.compute(&desc.points[0].x, sizeof(glm::vec3), static_cast<int>(desc.points.size()), 0.0f, 0.0f);
        auto shape = std::make_unique<btConvexHullShape>();
        glm::vec3 mean{0};
        for (int i = 0; i < hull.vertices.size(); ++i) {
            shape->addPoint(hull.vertices[i], false);
            mean += ToGlm(hull.vertices[i]) / float(hull.vertices.size());
        }
        for (int f = 0; f < hull.faces.size(); ++f) {
            // Newell's normal is robust for polygons with nearly collinear corners.
            const btConvexHullComputer::Edge* first = &hull.edges[hull.faces[f]];
            const btConvexHullComputer::Edge* e = first;
            glm::vec3 normal{0}, faceMean{0};
            int corners = 0;
            do {
                const glm::vec3 a = ToGlm(hull.vertices[e->getSourceVertex()]);
                const glm::vec3 b = ToGlm(hull.vertices[e->getTargetVertex()]);
                normal += glm::vec3((a.y - b.y) * (a.z + b.z), (a.z - b.z) * (a.x + b.x), (a.x - b.x) * (a.y + b.y));
                faceMean += a;
                ++corners;
                e = e->getNextEdgeOfFace();
            } while (e != first);
            faceMean /= float(corners);
            normal = glm::normalize(normal);
            if (glm::dot(normal, faceMean - mean) < 0.0f) normal = -normal;
            v.planes.push_back({normal, glm::dot(normal, faceMean)});
        }
        shape->setMargin(0.0f);
        shape->recalcLocalAabb();
        v.shape = std::move(shape);
        break;
    }
    case ShapeType::TriangleMesh: {
        if (desc.indices.empty() || desc.indices.size() % 3 != 0)
            return fail("triangle mesh needs a non-empty index list, three per triangle");
        if (!std::all_of(desc.points.begin(), desc.points.end(), [](glm::vec3 p) { return IsFinite(p); }))
            return fail("triangle mesh vertex is not finite");
        if (!std::all_of(desc.indices.begin(), desc.indices.end(),
                         [&](std::uint32_t i) { return i < desc.points.size(); }))
            return fail("triangle mesh index out of range");
        auto mesh = std::make_unique<MeshData>();
        mesh->vertices.reserve(desc.points.size() * 3);
        for (glm::vec3 p : desc.points) mesh->vertices.insert(mesh->vertices.end(), {p.x, p.y, p.z});
        mesh->indices.assign(desc.indices.begin(), desc.indices.end());
        mesh->array = std::make_unique<btTriangleIndexVertexArray>(
            static_cast<int>(mesh->indices.size() / 3), mesh->indices.data(), 3 * int(sizeof(int)),
            static_cast<int>(desc.points.size()), mesh->vertices.data(), 3 * int(sizeof(btScalar)));
        mesh->unscaled = std::make_unique<btBvhTriangleMeshShape>(mesh->array.get(), true);
        v.shape = std::make_unique<btScaledBvhTriangleMeshShape>(mesh->unscaled.get(), btVector3(1, 1, 1));
        v.mesh = std::move(mesh);
        break;
    }
    default: return fail("unknown shape type");
    }
    if (desc.type == ShapeType::Box) v.shape->setMargin(0.0f);
    v.type = desc.type;
    v.center = desc.center;
    v.radius = desc.radius;
    v.height = desc.height;
    v.halfExtents = desc.halfExtents;
    return true;
}

bool ValidLayer(int layer, const char* where) {
    if (layer >= 0 && layer < PhysicsWorld::kLayerCount) return true;
    Log::Error(std::string(where) + ": layer " + std::to_string(layer) + " is outside 0..31");
    return false;
}

} // namespace

PhysicsWorld::PhysicsWorld() : m_impl(std::make_unique<Impl>()) {}

PhysicsWorld::~PhysicsWorld() = default;

VolumeId PhysicsWorld::Add(const VolumeDesc& desc) {
    Impl& w = *m_impl;
    if (!ValidLayer(desc.layer, "PhysicsWorld::Add")) return {};
    const auto rotation = CheckedRotation(desc.rotation);
    if (!IsFinite(desc.position) || !IsFinite(desc.scale) || !rotation) {
        Log::Error("PhysicsWorld::Add: transform is not finite or rotation is zero");
        return {};
    }
    Volume fresh;
    if (!BuildShape(desc.shape, fresh)) return {};

    std::uint32_t index;
    if (!w.freeSlots.empty()) {
        index = w.freeSlots.back();
        w.freeSlots.pop_back();
    } else {
        index = static_cast<std::uint32_t>(w.volumes.size());
        w.volumes.emplace_back();
    }
    Volume& v = w.volumes[index];
    fresh.generation = v.generation;
    v = std::move(fresh);
    v.position = desc.position;
    v.rotation = *rotation;
    v.scale = desc.scale;
    v.layer = desc.layer;
    v.isTrigger = desc.isTrigger;
    v.user = desc.user;
    v.alive = true;
    v.object = std::make_unique<btCollisionObject>();
    v.object->setUserIndex(static_cast<int>(index));
    if (v.isTrigger)
        v.object->setCollisionFlags(v.object->getCollisionFlags() | btCollisionObject::CF_NO_CONTACT_RESPONSE);
    w.ApplyTransform(v, true);
    w.world.addCollisionObject(v.object.get());
    ++w.layerVolumes[v.layer];
    ++w.count;
    w.MarkDirty(index);
    return w.IdOf(index);
}

void PhysicsWorld::Remove(VolumeId id) {
    Impl& w = *m_impl;
    Volume* v = w.Find(id);
    if (!v) return;
    for (std::uint32_t p : v->partners) {
        Volume& partner = w.volumes[p];
        Impl::Unlink(partner, id.index);
        w.pendingLeaves.push_back({TriggerEvent::Kind::Leave, w.IdOf(p), id, partner.user, v->user});
    }
    v->partners.clear();
    w.world.removeCollisionObject(v->object.get());
    v->object.reset();
    v->shape.reset();
    v->mesh.reset();
    v->alive = false;
    v->dirty = false;
    if (++v->generation == 0) v->generation = 1;
    --w.layerVolumes[v->layer];
    --w.count;
    w.freeSlots.push_back(id.index);
}

bool PhysicsWorld::IsValid(VolumeId id) const { return m_impl->Find(id) != nullptr; }

std::size_t PhysicsWorld::VolumeCount() const { return m_impl->count; }

void PhysicsWorld::SetTransform(VolumeId id, glm::vec3 position, glm::quat rotation, glm::vec3 scale) {
    Impl& w = *m_impl;
    Volume* v = w.Find(id);
    if (!v) return;
    const auto checked = CheckedRotation(rotation);
    if (!IsFinite(position) || !IsFinite(scale) || !checked) {
        Log::Error("PhysicsWorld::SetTransform: transform is not finite or rotation is zero");
        return;
    }
    if (v->position == position && v->rotation == *checked && v->scale == scale) return;
    const bool scaleChanged = v->scale != scale;
    v->position = position;
    v->rotation = *checked;
    v->scale = scale;
    w.ApplyTransform(*v, scaleChanged);
    // Raycasts see the new place at once; overlaps wait for Step.
    w.broadphase.setAabb(v->object->getBroadphaseHandle(), ToBt(v->boundsMin), ToBt(v->boundsMax), &w.dispatcher);
    w.MarkDirty(id.index);
}

void PhysicsWorld::SetLayer(VolumeId id, int layer) {
    Impl& w = *m_impl;
    Volume* v = w.Find(id);
    if (!v || !ValidLayer(layer, "PhysicsWorld::SetLayer") || v->layer == layer) return;
    --w.layerVolumes[v->layer];
    ++w.layerVolumes[layer];
    v->layer = layer;
    w.MarkDirty(id.index);
}

int PhysicsWorld::GetLayer(VolumeId id) const {
    const Volume* v = m_impl->Find(id);
    return v ? v->layer : -1;
}

std::uint64_t PhysicsWorld::GetUser(VolumeId id) const {
    const Volume* v = m_impl->Find(id);
    return v ? v->user : 0;
}

void PhysicsWorld::SetLayerCollision(int layerA, int layerB, bool collide) {
    Impl& w = *m_impl;
    if (!ValidLayer(layerA, "PhysicsWorld::SetLayerCollision") || !ValidLayer(layerB, "PhysicsWorld::SetLayerCollision"))
        return;
    if (LayersCollide(layerA, layerB) == collide) return;
    const std::uint32_t bitA = 1u << layerA, bitB = 1u << layerB;
    if (collide) {
        w.collides[layerA] |= bitB;
        w.collides[layerB] |= bitA;
    } else {
        w.collides[layerA] &= ~bitB;
        w.collides[layerB] &= ~bitA;
    }
    // Every pair across the two layers has a member on the smaller one.
    w.layersToRecheck |= w.layerVolumes[layerA] <= w.layerVolumes[layerB] ? bitA : bitB;
}

bool PhysicsWorld::LayersCollide(int layerA, int layerB) const {
    if (layerA < 0 || layerA >= kLayerCount || layerB < 0 || layerB >= kLayerCount) return false;
    return (m_impl->collides[layerA] >> layerB) & 1u;
}

void PhysicsWorld::Step(std::vector<TriggerEvent>& out) {
    Impl& w = *m_impl;
    if (w.layersToRecheck) {
        for (std::uint32_t i = 0; i < w.volumes.size(); ++i)
            if (w.volumes[i].alive && ((w.layersToRecheck >> w.volumes[i].layer) & 1u)) w.MarkDirty(i);
        w.layersToRecheck = 0;
    }

    std::vector<std::uint64_t>& before = w.scratchOld;
    std::vector<std::uint64_t>& after = w.scratchNew;
    before.clear();
    after.clear();
    std::sort(w.dirty.begin(), w.dirty.end());
    ++w.stepStamp;
    for (std::uint32_t index : w.dirty) {
        Volume& v = w.volumes[index];
        if (!v.alive || !v.dirty) continue; // removed after it was marked, or listed twice
        v.dirty = false;
        for (std::uint32_t p : v.partners) before.push_back(PairKey(index, p));
        w.scratchFound.clear();
        w.CollectOverlaps(index, w.scratchFound);
        for (std::uint32_t p : w.scratchFound) after.push_back(PairKey(index, p));
    }
    w.dirty.clear();
    std::sort(before.begin(), before.end());
    before.erase(std::unique(before.begin(), before.end()), before.end());
    std::sort(after.begin(), after.end());
    after.erase(std::unique(after.begin(), after.end()), after.end());

    const std::size_t firstLeave = out.size();
    for (const TriggerEvent& e : w.pendingLeaves)
        if (w.Find(e.self)) out.push_back(e);
    w.pendingLeaves.clear();

    auto emitPair = [&](TriggerEvent::Kind kind, std::uint64_t key) {
        const auto a = static_cast<std::uint32_t>(key >> 32), b = static_cast<std::uint32_t>(key);
        Volume& va = w.volumes[a];
        Volume& vb = w.volumes[b];
        if (kind == TriggerEvent::Kind::Enter) {
            va.partners.push_back(b);
            vb.partners.push_back(a);
        } else {
            Impl::Unlink(va, b);
            Impl::Unlink(vb, a);
        }
        out.push_back({kind, w.IdOf(a), w.IdOf(b), va.user, vb.user});
        out.push_back({kind, w.IdOf(b), w.IdOf(a), vb.user, va.user});
    };

    std::vector<std::uint64_t>& diff = w.scratchDiff;
    diff.clear();
    std::set_difference(before.begin(), before.end(), after.begin(), after.end(), std::back_inserter(diff));
    for (std::uint64_t key : diff) emitPair(TriggerEvent::Kind::Leave, key);
    const std::size_t firstEnter = out.size();
    diff.clear();
    std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(diff));
    for (std::uint64_t key : diff) emitPair(TriggerEvent::Kind::Enter, key);

    std::sort(out.begin() + firstLeave, out.begin() + firstEnter, EventLess);
    std::sort(out.begin() + firstEnter, out.end(), EventLess);
}

void PhysicsWorld::Impl::RaycastInto(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                     std::uint32_t layerMask, bool all, std::vector<RaycastHit>& out) const {
    const float length = glm::length(direction);
    if (!IsFinite(origin) || !IsFinite(direction) || !(length > 1e-12f) || std::isnan(maxDistance)) {
        Log::Error("PhysicsWorld::Raycast: origin, direction or distance is not finite, or direction is zero");
        return;
    }
    if (!(maxDistance > 0.0f) || layerMask == 0) return;
    const glm::vec3 dir = direction / length;
    const float rayLength = std::min(maxDistance, kMaxRayDistance);

    struct Candidates final : btBroadphaseRayCallback {
        const Impl* impl;
        std::uint32_t mask;
        std::vector<std::uint32_t> found;
        bool process(const btBroadphaseProxy* proxy) override {
            const auto index = static_cast<std::uint32_t>(
                static_cast<const btCollisionObject*>(proxy->m_clientObject)->getUserIndex());
            if ((mask >> impl->volumes[index].layer) & 1u) found.push_back(index);
            return true;
        }
    };
    Candidates candidates;
    candidates.impl = this;
    candidates.mask = layerMask;
    for (int i = 0; i < 3; ++i) {
        candidates.m_rayDirectionInverse[i] = dir[i] == 0.0f ? BT_LARGE_FLOAT : 1.0f / dir[i];
        candidates.m_signs[i] = candidates.m_rayDirectionInverse[i] < 0.0f;
    }
    candidates.m_lambda_max = rayLength;
    const btVector3 from = ToBt(origin), to = ToBt(origin + dir * rayLength);
    const_cast<btDbvtBroadphase&>(broadphase).rayTest(from, to, candidates);

    std::vector<std::pair<float, std::uint32_t>> hits;
    std::vector<glm::vec3> normals;
    for (std::uint32_t index : candidates.found) {
        const auto hit = RayVolume(volumes[index], origin, dir, rayLength);
        if (!hit) continue;
        if (!all && !hits.empty()) {
            if (std::pair{hit->first, index} >= hits[0]) continue;
            hits.clear();
            normals.clear();
        }
        hits.push_back({hit->first, index});
        normals.push_back(hit->second);
    }
    std::vector<std::size_t> order(hits.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return hits[a] < hits[b]; });
    for (std::size_t i : order) {
        const auto [distance, index] = hits[i];
        out.push_back({IdOf(index), volumes[index].user, origin + dir * distance, normals[i], distance});
    }
}

std::optional<RaycastHit> PhysicsWorld::Raycast(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                                std::uint32_t layerMask) const {
    std::vector<RaycastHit> hits;
    m_impl->RaycastInto(origin, direction, maxDistance, layerMask, false, hits);
    if (hits.empty()) return std::nullopt;
    return hits.front();
}

std::vector<RaycastHit> PhysicsWorld::RaycastAll(glm::vec3 origin, glm::vec3 direction, float maxDistance,
                                                 std::uint32_t layerMask) const {
    std::vector<RaycastHit> hits;
    m_impl->RaycastInto(origin, direction, maxDistance, layerMask, true, hits);
    return hits;
}

} // namespace eng
