/*
 * Builds volume descriptions for spheres, boxes, capsules, hulls and triangle meshes and checks
 * how eng::PhysicsWorld overlaps them, rejects bad ones and casts rays at them. The small builder
 * functions fill a VolumeDesc and leave other fields at their defaults; tables of cases then pair
 * such volumes with results worked out by hand. Overlaps are seen through the events that Step
 * appends to a vector, so counts there add up over several steps. Raycasts need no Step and see
 * the volumes as they stand. Hulls are also compared with ones computed from the full point set.
 */
#include "PhysicsTestUtil.h"
#include "engine/physics/PhysicsVolume.h"

#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <cmath>
#include <limits>
#include <random>

namespace {

using eng::ShapeType;
using eng::VolumeDesc;
using eng::VolumeId;
using physics_test::PhysicsTest;

// The axis has to be of unit length, since glm::angleAxis does not normalize it.
glm::quat AxisAngle(float degrees, glm::vec3 axis) { return glm::angleAxis(glm::radians(degrees), axis); }

// Takes the radius first. The TEST_F bodies further down call a different Sphere, with the
// position first, that returns the id of a volume in the fixture's world.
VolumeDesc Sphere(float radius, glm::vec3 position, glm::vec3 scale = glm::vec3(1)) {
    VolumeDesc d;
    d.shape.type = ShapeType::Sphere;
    d.shape.radius = radius;
    d.position = position;
    d.scale = scale;
    return d;
}

// The default rotation is the identity, with w written first. halfExtents are given before
// scaling.
VolumeDesc Box(glm::vec3 halfExtents, glm::vec3 position, glm::quat rotation = {1, 0, 0, 0},
               glm::vec3 scale = glm::vec3(1)) {
    VolumeDesc d;
    d.shape.type = ShapeType::Box;
    d.shape.halfExtents = halfExtents;
    d.position = position;
    d.rotation = rotation;
    d.scale = scale;
    return d;
}

// The height runs along Y and includes both caps: radius 0.2 and height 1.0 put the tips at y =
// 0.5 and -0.5, with a straight part of 0.6 between the caps.
VolumeDesc Capsule(float radius, float height, glm::vec3 position, glm::quat rotation = {1, 0, 0, 0},
                   glm::vec3 scale = glm::vec3(1)) {
    VolumeDesc d;
    d.shape.type = ShapeType::Capsule;
    d.shape.radius = radius;
    d.shape.height = height;
    d.position = position;
    d.rotation = rotation;
    d.scale = scale;
    return d;
}

// Inner points and a negative scale are both allowed; the cases below use a scale of -1 to mirror
// a hull.
VolumeDesc Hull(std::vector<glm::vec3> points, glm::vec3 position, glm::vec3 scale = glm::vec3(1)) {
    VolumeDesc d;
    d.shape.type = ShapeType::ConvexHull;
    d.shape.points = std::move(points);
    d.position = position;
    d.scale = scale;
    return d;
}

// A unit cube (half extent 0.5) given as corners plus inner points the hull drops.
std::vector<glm::vec3> CubePoints() {
    std::vector<glm::vec3> p;
    // Bit 0 of i picks the sign of x, bit 1 that of y, bit 2 that of z: i = 5 is (0.5, -0.5, 0.5).
    // The mesh indices in RaycastAllIsSortedAndHasOneHitPerVolume depend on this order and on the
    // corners coming first.
    for (int i = 0; i < 8; ++i) p.push_back({i & 1 ? 0.5f : -0.5f, i & 2 ? 0.5f : -0.5f, i & 4 ? 0.5f : -0.5f});
    p.push_back({0, 0, 0});
    p.push_back({0.2f, -0.1f, 0.3f});
    return p;
}

// The faces lie where |x| + |y| + |z| = 0.5, which is 0.5 / sqrt(3), about 0.289, from the centre.
std::vector<glm::vec3> OctahedronPoints() {
    return {{0.5f, 0, 0}, {-0.5f, 0, 0}, {0, 0.5f, 0}, {0, -0.5f, 0}, {0, 0, 0.5f}, {0, 0, -0.5f}};
}

// A square in the XZ plane made of two triangles that share the diagonal from point 0 to point 2.
VolumeDesc Quad(float halfSize, glm::vec3 position) {
    VolumeDesc d;
    d.shape.type = ShapeType::TriangleMesh;
    d.shape.points = {
        {-halfSize, 0, -halfSize}, {halfSize, 0, -halfSize}, {halfSize, 0, halfSize}, {-halfSize, 0, halfSize}};
    d.shape.indices = {0, 1, 2, 0, 2, 3};
    d.position = position;
    // The other builders leave isTrigger at its default. The mesh cases still expect two events
    // for an overlap, as all the others do.
    d.isTrigger = false;
    return d;
}

struct OverlapCase {
    const char* name;
    VolumeDesc a, b;
    bool overlap;
};

// Touching cases place the shapes in exact contact (or within the tolerance,
// or one deep inside the other); misses leave a 2 mm gap.
std::vector<OverlapCase> OverlapCases() {
    // A unit cube turned by 45 degrees has its edge 0.5 * sqrt(2), about 0.707, from the centre,
    // so it touches the face of another one when the centres are about 1.207 apart.
    const float sq2 = std::sqrt(2.0f), sq3 = std::sqrt(3.0f);
    // Unit vector through the middle of an octahedron face. A sphere of radius 0.1 touches that
    // face at 0.289 + 0.1 along it.
    const glm::vec3 diag = glm::vec3(1) / sq3;
    const glm::vec3 y{0, 1, 0}, z{0, 0, 1};
    const auto cube = CubePoints();
    // Reaches to x = 1 but not below 0, so mirroring shows: with scale -1 in x the corner is at
    // (-1, 0, 0), and a sphere touches at x = -1.1 but not at 1.1.
    const std::vector<glm::vec3> tetra{{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    VolumeDesc offsetBox = Box(glm::vec3(0.5f), {0, 0, 0}, AxisAngle(90, y)); // the offset turns to -Z
    // The centre offset turns with the volume: (1, 0, 0) becomes (0, 0, -1), the box then covers z
    // from -1.5 to -0.5, and a sphere of radius 0.1 touches at z = -1.6.
    offsetBox.shape.center = {1, 0, 0};
    // Spheres and capsules grow by the largest absolute scale component. Scale (1, 3, -2) makes
    // radius 0.5 into 1.5, and a capsule scaled (1, 2, 1) doubles as a whole, so its side is at
    // 0.4 and its tip at 1.0. Boxes scale per axis by absolute value: -2 turns a half extent of
    // 0.5 into 1. A gap of 0.05 mm must count as contact and one of 2 mm must not, so the
    // tolerance has to stay between the two.
    return {
        {"sphere sphere touch", Sphere(0.5f, {0, 0, 0}), Sphere(0.25f, {0.75f, 0, 0}), true},
        {"sphere sphere miss", Sphere(0.5f, {0, 0, 0}), Sphere(0.25f, {0.752f, 0, 0}), false},
        {"sphere sphere within tolerance", Sphere(0.5f, {0, 0, 0}), Sphere(0.25f, {0.75005f, 0, 0}), true},
        {"box face within tolerance", Box({0.5f, 0.3f, 0.2f}, {0, 0, 0}), Sphere(0.1f, {0, 0.40005f, 0}), true},
        {"sphere scaled by largest", Sphere(0.5f, {0, 0, 0}, {1, 3, -2}), Sphere(0.1f, {1.6f, 0, 0}), true},
        {"sphere scaled miss", Sphere(0.5f, {0, 0, 0}, {1, 3, -2}), Sphere(0.1f, {1.602f, 0, 0}), false},
        {"box face touch", Box({0.5f, 0.3f, 0.2f}, {0, 0, 0}), Sphere(0.1f, {0, 0.4f, 0}), true},
        {"box face miss", Box({0.5f, 0.3f, 0.2f}, {0, 0, 0}), Sphere(0.1f, {0, 0.402f, 0}), false},
        {"box rotated touch", Box({0.5f, 0.3f, 0.2f}, {0, 0, 0}, AxisAngle(90, z)), Sphere(0.1f, {0.4f, 0, 0}), true},
        {"box rotated miss", Box({0.5f, 0.3f, 0.2f}, {0, 0, 0}, AxisAngle(90, z)), Sphere(0.1f, {0.402f, 0, 0}), false},
        {"box edge on box face", Box(glm::vec3(0.5f), {0, 0, 0}),
         Box(glm::vec3(0.5f), {0.5f + 0.5f * sq2, 0, 0}, AxisAngle(45, y)), true},
        {"box edge near box face", Box(glm::vec3(0.5f), {0, 0, 0}),
         Box(glm::vec3(0.5f), {0.502f + 0.5f * sq2, 0, 0}, AxisAngle(45, y)), false},
        {"box scaled non-uniformly", Box(glm::vec3(0.5f), {0, 0, 0}, {1, 0, 0, 0}, {-2, 1, 1}),
         Sphere(0.1f, {1.1f, 0, 0}), true},
        {"box scaled miss", Box(glm::vec3(0.5f), {0, 0, 0}, {1, 0, 0, 0}, {-2, 1, 1}), Sphere(0.1f, {0, 0.602f, 0}),
         false},
        {"box center offset rotated", offsetBox, Sphere(0.1f, {0, 0, -1.6f}), true},
        {"box center offset miss", offsetBox, Sphere(0.1f, {0, 0, -1.602f}), false},
        {"sphere deep inside box", Box(glm::vec3(0.5f), {0, 0, 0}), Sphere(0.05f, {0.1f, 0, 0}), true},
        {"capsule cap touch", Capsule(0.2f, 1.0f, {0, 0, 0}), Sphere(0.1f, {0, 0.6f, 0}), true},
        {"capsule cap miss", Capsule(0.2f, 1.0f, {0, 0, 0}), Sphere(0.1f, {0, 0.602f, 0}), false},
        {"capsule side touch", Capsule(0.2f, 1.0f, {0, 0, 0}), Sphere(0.1f, {0.3f, 0.2f, 0}), true},
        {"capsule side miss", Capsule(0.2f, 1.0f, {0, 0, 0}), Sphere(0.1f, {0.302f, 0.2f, 0}), false},
        {"capsule lying touch", Capsule(0.2f, 1.0f, {0, 0, 0}, AxisAngle(90, z)), Sphere(0.1f, {0.6f, 0, 0}), true},
        {"capsule lying miss", Capsule(0.2f, 1.0f, {0, 0, 0}, AxisAngle(90, z)), Sphere(0.1f, {0, 0.302f, 0}), false},
        {"capsule capsule touch", Capsule(0.2f, 1.0f, {0, 0, 0}), Capsule(0.2f, 1.0f, {0.4f, 0.3f, 0}), true},
        {"capsule capsule miss", Capsule(0.2f, 1.0f, {0, 0, 0}), Capsule(0.2f, 1.0f, {0.402f, 0.3f, 0}), false},
        {"capsule scaled uniformly", Capsule(0.2f, 1.0f, {0, 0, 0}, {1, 0, 0, 0}, {1, 2, 1}),
         Sphere(0.1f, {0, 1.1f, 0}), true},
        {"capsule scaled miss", Capsule(0.2f, 1.0f, {0, 0, 0}, {1, 0, 0, 0}, {1, 2, 1}), Sphere(0.1f, {0.502f, 0, 0}),
         false},
        {"sphere on capsule axis", Capsule(0.2f, 1.0f, {0, 0, 0}), Sphere(0.05f, {0, 0.1f, 0}), true},
        {"hull face touch", Hull(cube, {0, 0, 0}), Sphere(0.1f, {0, 0.6f, 0}), true},
        {"hull face miss", Hull(cube, {0, 0, 0}), Sphere(0.1f, {0, 0.602f, 0}), false},
        {"octahedron face touch", Hull(OctahedronPoints(), {0, 0, 0}), Sphere(0.1f, diag * (0.5f / sq3 + 0.1f)), true},
        {"octahedron face miss", Hull(OctahedronPoints(), {0, 0, 0}), Sphere(0.1f, diag * (0.5f / sq3 + 0.102f)),
         false},
        {"hull box touch", Hull(cube, {0, 0, 0}), Box(glm::vec3(0.5f), {1.0f, 0.3f, 0}), true},
        {"hull box miss", Hull(cube, {0, 0, 0}), Box(glm::vec3(0.5f), {1.002f, 0.3f, 0}), false},
        {"hull hull touch", Hull(cube, {0, 0, 0}), Hull(OctahedronPoints(), {0, 0, 1.0f}), true},
        {"hull hull miss", Hull(cube, {0, 0, 0}), Hull(OctahedronPoints(), {0, 0, 1.002f}), false},
        {"hull mirrored touch", Hull(tetra, {0, 0, 0}, {-1, 1, 1}), Sphere(0.1f, {-1.1f, 0, 0}), true},
        {"hull mirrored miss", Hull(tetra, {0, 0, 0}, {-1, 1, 1}), Sphere(0.1f, {1.1f, 0, 0}), false},
        {"sphere deep inside hull", Hull(cube, {0, 0, 0}), Sphere(0.05f, {0.1f, -0.1f, 0}), true},
        {"mesh surface touch", Quad(1, {0, 0, 0}), Sphere(0.1f, {0.3f, 0.1f, 0.2f}), true},
        {"mesh surface miss", Quad(1, {0, 0, 0}), Sphere(0.1f, {0.3f, 0.102f, 0.2f}), false},
        {"mesh edge touch", Quad(1, {0, 0, 0}), Sphere(0.1f, {1.1f, 0, 0}), true},
        {"mesh edge miss", Quad(1, {0, 0, 0}), Sphere(0.1f, {1.102f, 0, 0}), false},
    };
}

// Each case is checked with either volume added last, so it is the one that is
// tested against the other at Step.
TEST(PhysicsShapes, TouchingOverlapsAndNearMissDoesNot) {
    for (const OverlapCase& c : OverlapCases()) {
        for (bool aFirst : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (aFirst ? " (b added last)" : " (a added last)"));
            eng::RecordingLogSink log;
            // A new world for each order, so nothing carries over from the case before.
            eng::PhysicsWorld world;
            std::vector<eng::TriggerEvent> events;
            ASSERT_TRUE(world.Add(aFirst ? c.a : c.b));
            // Steps with the first volume alone, so that in the second Step just the later one is
            // new. Both steps append to events, which also means that a lone volume must give
            // none.
            world.Step(events);
            ASSERT_TRUE(world.Add(aFirst ? c.b : c.a));
            world.Step(events);
            // One overlap gives two events.
            EXPECT_EQ(events.size(), c.overlap ? 2u : 0u);
            EXPECT_EQ(log.ErrorCount(), 0);
        }
    }
}

TEST(PhysicsShapes, RescalingAVolumeChangesItsOverlaps) {
    eng::PhysicsWorld world;
    std::vector<eng::TriggerEvent> events;
    const VolumeId box = world.Add(Box(glm::vec3(0.5f), {0, 0, 0}));
    // The box ends at x = 0.5 and the sphere starts at 0.95, so they begin apart.
    world.Add(Sphere(0.1f, {1.05f, 0, 0}));
    world.Step(events);
    EXPECT_TRUE(events.empty());
    // Scale 2 in x moves the box's face to 1.0, past the sphere's near side at 0.95.
    world.SetTransform(box, {0, 0, 0}, {1, 0, 0, 0}, {2, 1, 1});
    world.Step(events);
    EXPECT_EQ(events.size(), 2u);
    // The face goes back to 0.5 while the box grows in y and z, so the overlap ends. A mix-up of
    // the axes would keep it.
    world.SetTransform(box, {0, 0, 0}, {1, 0, 0, 0}, {1, 2, 2});
    world.Step(events);
    // events was not cleared: two from the overlap starting and two more from it ending.
    EXPECT_EQ(events.size(), 4u);
}

struct BadShapeCase {
    const char* name;
    eng::ShapeDesc shape;
};

TEST(PhysicsShapes, BadShapesAreRejectedWithAnError) {
    // Starts from a default ShapeDesc and lets edit change the fields that matter. The empty hull
    // and the unknown type pass an edit that does nothing.
    auto shape = [](ShapeType type, auto&& edit) {
        eng::ShapeDesc s;
        s.type = type;
        edit(s);
        return s;
    };
    // NaN makes comparisons such as radius <= 0 false, so a check written that way alone would let
    // it through.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The capsule's caps alone need a height of 2 * 0.5 = 1.0, so 0.9 is too short.
    const BadShapeCase cases[] = {
        {"zero sphere", shape(ShapeType::Sphere, [](auto& s) { s.radius = 0; })},
        {"nan sphere", shape(ShapeType::Sphere, [&](auto& s) { s.radius = nan; })},
        {"flat box", shape(ShapeType::Box,
                           [](auto& s) {
                               s.halfExtents = {1, 0, 1};
                           })},
        {"short capsule", shape(ShapeType::Capsule, [](auto& s) { s.radius = 0.5f, s.height = 0.9f; })},
        {"empty hull", shape(ShapeType::ConvexHull, [](auto&) {})},
        {"flat hull", shape(ShapeType::ConvexHull,
                            [](auto& s) {
                                // Five distinct points, but all at z = 0, so they enclose no
                                // volume.
                                s.points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {0.5f, 0.5f, 0}};
                            })},
        {"nan hull", shape(ShapeType::ConvexHull,
                           [&](auto& s) {
                               // The one broken coordinate is in the point that would give the
                               // hull its volume.
                               s.points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, nan}};
                           })},
        {"mesh without triangles", shape(ShapeType::TriangleMesh,
                                         [](auto& s) {
                                             s.points = {{0, 0, 0}};
                                         })},
        {"mesh bad index", shape(ShapeType::TriangleMesh,
                                 [](auto& s) {
                                     // Three points allow indices 0 to 2; 3 is the first one past
                                     // the end.
                                     s.points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, s.indices = {0, 1, 3};
                                 })},
        {"mesh partial triangle", shape(ShapeType::TriangleMesh,
                                        [](auto& s) {
                                            // Both indices are in range, but two do not make a
                                            // triangle.
                                            s.points = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, s.indices = {0, 1};
                                        })},
        {"nan center", shape(ShapeType::Sphere, [&](auto& s) { s.center.y = nan; })},
        {"unknown type", shape(static_cast<ShapeType>(77), [](auto&) {})},
    };
    eng::RecordingLogSink log;
    eng::PhysicsWorld world;
    for (const BadShapeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The log is shared by all cases; clearing it makes the count below the errors of this one
        // Add, which must be exactly one.
        log.Clear();
        VolumeDesc d;
        d.shape = c.shape;
        EXPECT_FALSE(world.Add(d));
        EXPECT_EQ(log.ErrorCount(), 1);
    }
    VolumeDesc badLayer, badRotation;
    // Layers are bits of a 32-bit mask, so 31 is the highest.
    badLayer.layer = 32;
    // A quaternion of length zero cannot be normalized into a rotation.
    badRotation.rotation = glm::quat(0, 0, 0, 0);
    EXPECT_FALSE(world.Add(badLayer));
    EXPECT_FALSE(world.Add(badRotation));
    // The same world took all the rejected volumes above, so this also shows that a failed Add
    // leaves nothing behind.
    EXPECT_EQ(world.VolumeCount(), 0u);
}

// A mesh's vertices become a hull of its corners; vertices that span no
// volume (a flat or a one-line model) become a thin box around them, and
// broken points are dropped with an error. Whatever comes back is a shape a
// world accepts.
TEST(PhysicsShapes, ConvexHullOfAMeshKeepsCornersAndGivesFlatMeshesAThinBox) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // The half extent expected on an axis where the points have no spread.
    const float half = eng::kMinHullThickness * 0.5f;
    // corners is compared for hulls, center and halfExtent for boxes; in other rows they are
    // placeholders.
    struct Case {
        const char* name;
        std::vector<glm::vec3> points;
        ShapeType type;
        std::size_t corners;  // hulls
        glm::vec3 center;     // boxes
        glm::vec3 halfExtent; // boxes
        int errors;
    };
    // The flat square covers 0 to 2 in x and z at y = 1: centre (1, 1, 1), half extents 1 on the
    // wide axes and the minimum in y. The line runs from z = 0 to 4, hence centre 2 and half
    // extent 2. With no points at all the result is a sphere and one error, still a shape that Add
    // accepts.
    const Case cases[] = {
        {"cube with inner points", CubePoints(), ShapeType::ConvexHull, 8, {}, {}, 0},
        {"flat square",
         {{0, 1, 0}, {2, 1, 0}, {0, 1, 2}, {2, 1, 2}, {1, 1, 1}},
         ShapeType::Box,
         0,
         {1, 1, 1},
         {1, half, 1},
         0},
        {"a line", {{0, 0, 0}, {0, 0, 1}, {0, 0, 3}, {0, 0, 4}}, ShapeType::Box, 0, {0, 0, 2}, {half, half, 2}, 0},
        {"one point", {{5, 5, 5}}, ShapeType::Box, 0, {5, 5, 5}, glm::vec3(half), 0},
        {"a broken point among good ones",
         [&] {
             // The NaN point must be dropped with one error while the eight corners survive.
             auto p = CubePoints();
             p.push_back({nan, 0, 0});
             return p;
         }(),
         ShapeType::ConvexHull,
         8,
         {},
         {},
         1},
        {"nothing", {}, ShapeType::Sphere, 0, {}, {}, 1},
    };
    eng::RecordingLogSink log;
    eng::PhysicsWorld world;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        log.Clear();
        const eng::ShapeDesc shape = eng::ConvexHullOf(c.points);
        EXPECT_EQ(shape.type, c.type);
        EXPECT_EQ(log.ErrorCount(), c.errors);
        if (c.type == ShapeType::ConvexHull) {
            EXPECT_EQ(shape.points.size(), c.corners);
        }
        if (c.type == ShapeType::Box) {
            // Compared with ==, without a tolerance, so the box has to come out exactly.
            EXPECT_EQ(shape.center, c.center);
            EXPECT_EQ(shape.halfExtents, c.halfExtent);
        }
        VolumeDesc d;
        d.shape = shape;
        // Drops the errors ConvexHullOf may have logged, so the next count belongs to Add alone.
        log.Clear();
        EXPECT_TRUE(world.Add(d));
        EXPECT_EQ(log.ErrorCount(), 0);
    }
}

// A model of many vertices: the hull keeps exactly the corners that the
// hull of every point has (the points left out first are never corners),
// and a volume made from it with the faces it carries is hit where one made
// from its corners alone is, also once the points changed after it was made.
TEST(PhysicsShapes, ConvexHullOfManyPointsIsTheHullOfAllOfThem) {
    // A fixed seed gives the same engine output everywhere, but uniform_real_distribution may turn
    // it into different floats in another standard library. The checks must therefore hold for any
    // such cloud.
    std::mt19937 random(5);
    std::uniform_real_distribution<float> unit(-1.0f, 1.0f);
    std::vector<glm::vec3> points;
    for (int i = 0; i < 6000; ++i) {
        // The small offset keeps an all-zero draw away from normalize, which would divide by zero.
        const glm::vec3 d = glm::normalize(glm::vec3(unit(random), unit(random), unit(random)) + glm::vec3(1e-3f));
        // A lumpy shell and points inside it, in no order.
        const float r = i % 3 == 0 ? 0.5f * (1 + unit(random)) : 1.0f + 0.1f * std::sin(5 * d.x) * std::cos(3 * d.y);
        // One point in three has a radius between 0 and 1, the others between 0.9 and 1.1. The
        // stretch makes the cloud an ellipsoid that reaches at most 1.54 from the origin.
        points.push_back(d * r * glm::vec3(1.0f, 0.6f, 1.4f));
    }
    const eng::ShapeDesc shape = eng::ConvexHullOf(points);
    ASSERT_EQ(shape.type, ShapeType::ConvexHull);
    std::vector<glm::vec3> all;
    // The reference: the hull computer run over all 6000 points, with none left out beforehand.
    eng::detail::ComputeHull(points.data(), int(points.size()), all);
    // Orders by x, then y, then z. The two hulls may list the same corners in a different order,
    // so both are sorted before the exact comparison.
    const auto less = [](glm::vec3 a, glm::vec3 b) {
        return a.x != b.x ? a.x < b.x : a.y != b.y ? a.y < b.y : a.z < b.z;
    };
    std::vector<glm::vec3> kept = shape.points;
    std::sort(kept.begin(), kept.end(), less);
    std::sort(all.begin(), all.end(), less);
    EXPECT_EQ(kept, all);

    // Same corners without the faces, so the volume has to work them out from the points.
    eng::ShapeDesc bare = shape;
    bare.hullFaces.reset();
    // The copy takes the faces along, and scaling the points by 2 then leaves them describing the
    // old size.
    eng::ShapeDesc moved = shape;
    for (glm::vec3& p : moved.points) p *= 2.0f; // its faces no longer fit
    eng::ShapeDesc movedBare = moved;
    movedBare.hullFaces.reset();
    // The hull computer rounds the corners it gives: a second pass over
    // them, as a volume made from the corners alone takes, merges a few more
    // faces. Faces that no longer fit the points are found again: exactly
    // the volume made without them.
    struct Pair {
        const eng::ShapeDesc* with;
        const eng::ShapeDesc* without;
        float distance, normal;
    };
    // The second pair has zero tolerance: EXPECT_NEAR with 0 accepts equal values only, so stale
    // faces must lead to the very volume made without any.
    const Pair pairs[] = {{&shape, &bare, 1e-3f, 1e-2f}, {&moved, &movedBare, 0.0f, 0.0f}};
    for (const auto& [with, without, distanceTolerance, normalTolerance] : pairs) {
        // One world for each volume, so a ray cannot hit the other one.
        eng::PhysicsWorld worldA, worldB;
        VolumeDesc a, b;
        a.shape = *with;
        b.shape = *without;
        ASSERT_TRUE(worldA.Add(a));
        ASSERT_TRUE(worldB.Add(b));
        for (int i = 0; i < 50; ++i) {
            const glm::vec3 dir =
                glm::normalize(glm::vec3(unit(random), unit(random), unit(random)) + glm::vec3(1e-3f));
            // Starts 10 units out and aims at the origin. Even the doubled cloud stays within
            // about 3.1, so the ray begins outside the hull and has to enter it.
            const auto hitA = worldA.Raycast(dir * 10.0f, -dir, 20.0f);
            const auto hitB = worldB.Raycast(dir * 10.0f, -dir, 20.0f);
            ASSERT_TRUE(hitA && hitB);
            EXPECT_NEAR(hitA->distance, hitB->distance, distanceTolerance);
            EXPECT_NEAR(glm::distance(hitA->normal, hitB->normal), 0.0f, normalTolerance);
        }
    }
}

using PhysicsRaycast = PhysicsTest;

TEST_F(PhysicsRaycast, ClosestFirstWithinLayerMask) {
    const VolumeId a = Sphere({2, 0, 0}, 0.5f, 'a', 0);
    const VolumeId b = Sphere({4, 0, 0}, 0.5f, 'b', 1, false);
    const VolumeId c = Sphere({6, 0, 0}, 0.5f, 'c', 2);
    Sphere({2, 3, 0}, 0.5f, 'x', 0); // off the ray

    // The direction has length 2. The surface is at 2 - 0.5 = 1.5; a distance counted in direction
    // lengths would come out as 0.75.
    const auto hit = world.Raycast({0, 0, 0}, {2, 0, 0}, 10.0f, ~0u);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->volume, a);
    EXPECT_EQ(hit->user, std::uint64_t('a'));
    EXPECT_NEAR(hit->distance, 1.5f, 1e-4f) << "distance is along the normalized direction";
    EXPECT_NEAR(glm::distance(hit->point, glm::vec3(1.5f, 0, 0)), 0.0f, 1e-4f);
    EXPECT_NEAR(glm::distance(hit->normal, glm::vec3(-1, 0, 0)), 0.0f, 1e-3f);

    // Bit n selects layer n: 0b110 skips a and finds b on layer 1, 0b100 leaves c on layer 2, and
    // 0b1000 matches no volume, for which the empty id stands.
    const std::pair<std::uint32_t, VolumeId> masks[] = {{0b110, b}, {0b100, c}, {0b1000, {}}};
    for (auto [mask, expected] : masks) {
        SCOPED_TRACE(mask);
        const auto masked = world.Raycast({0, 0, 0}, {1, 0, 0}, 10.0f, mask);
        EXPECT_EQ(masked ? masked->volume : VolumeId{}, expected);
    }
    EXPECT_FALSE(world.Raycast({0, 0, 0}, {1, 0, 0}, 1.4f, ~0u)) << "beyond maxDistance";
}

TEST_F(PhysicsRaycast, RaycastAllIsSortedAndHasOneHitPerVolume) {
    // Added in the order c, a, b, so hits returned in the order of adding would fail.
    const VolumeId c = Sphere({6, 0, 0}, 0.5f, 'c', 2);
    const VolumeId a = Sphere({2, 0, 0}, 0.5f, 'a', 0);
    const VolumeId b = Sphere({4, 0, 0}, 0.5f, 'b', 1, false);
    // The ray passes the near face at (-0.2, -0.1) from its middle in y and z, away from the
    // diagonal where its two triangles meet.
    VolumeDesc cube = Hull(CubePoints(), {8, 0.2f, 0.1f}); // off the face diagonals
    cube.shape.type = ShapeType::TriangleMesh;
    // Drops the two inner points and keeps the corners, which the indices below refer to by their
    // number in CubePoints.
    cube.shape.points.resize(8);
    cube.shape.indices = {0, 1, 3, 0, 3, 2, 4, 6, 7, 4, 7, 5, 0, 4, 5, 0, 5, 1,
                          2, 3, 7, 2, 7, 6, 0, 2, 6, 0, 6, 4, 1, 5, 7, 1, 7, 3};
    const VolumeId mesh = world.Add(cube);

    const auto hits = world.RaycastAll({0, 0, 0}, {1, 0, 0}, 20.0f, ~0u);
    // The ray crosses the cube mesh at x = 7.5 and again at 8.5, yet the mesh may appear once,
    // with the nearer distance.
    ASSERT_EQ(hits.size(), 4u);
    const VolumeId order[] = {a, b, c, mesh};
    const float distances[] = {1.5f, 3.5f, 5.5f, 7.5f};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(hits[i].volume, order[i]);
        EXPECT_NEAR(hits[i].distance, distances[i], 1e-4f);
        EXPECT_LT(glm::dot(hits[i].normal, glm::vec3(1, 0, 0)), -0.999f) << "normals face the ray";
    }
    // Mask 0b11 covers layers 0 and 1, and the range of 5 also ends before c at 5.5 and the mesh
    // at 7.5.
    const auto masked = world.RaycastAll({0, 0, 0}, {1, 0, 0}, 5.0f, 0b11);
    ASSERT_EQ(masked.size(), 2u);
    EXPECT_EQ(masked[0].volume, a);
    EXPECT_EQ(masked[1].volume, b);
}

TEST(PhysicsRaycastShapes, PointAndNormalFollowTheSurface) {
    struct Case {
        const char* name;
        VolumeDesc volume;
        glm::vec3 origin, direction;
        float distance;
        glm::vec3 normal;
    };
    // A slanted quad y = x, stretched 2x along X: the surface becomes y = x / 2.
    VolumeDesc slanted;
    slanted.shape.type = ShapeType::TriangleMesh;
    slanted.shape.points = {{-2, -2, -2}, {2, 2, -2}, {2, 2, 2}, {-2, -2, 2}};
    slanted.shape.indices = {0, 1, 2, 0, 2, 3};
    // The normal must not be stretched like the points. (1, -1, 0) divides by the scale and
    // becomes (0.5, -1, 0), in the direction of (1, -2, 0); multiplying would give (2, -1, 0). At
    // x = 2 the surface is at y = 1, so a ray from y = -5 travels 6.
    slanted.scale = {2, 1, 1};
    const glm::quat turn = AxisAngle(30, {0, 1, 0});
    // The oblique ray passes 0.3 above the centre of a sphere of radius 0.5: half the chord is
    // 0.4, so it hits at x = 1.6 with normal (-0.4, 0.3, 0) / 0.5. The turned box is met 0.5 /
    // cos(30), about 0.577, before its centre. On the mirrored hull the slanted face is -x + y + z
    // = 1, which at y = z = 0.1 gives x = -0.8 and a distance of 2.2.
    const Case cases[] = {
        {"sphere oblique", ::Sphere(0.5f, {2, 0, 0}), {0, 0.3f, 0}, {1, 0, 0}, 1.6f, {-0.8f, 0.6f, 0}},
        {"rotated box",
         Box(glm::vec3(0.5f), {0, 0, 0}, turn),
         {-3, 0, 0},
         {1, 0, 0},
         3.0f - 0.5f / std::cos(glm::radians(30.0f)),
         turn * glm::vec3(-1, 0, 0)},
        {"hull", Hull(CubePoints(), {0, 0, 0}), {0, 5, 0.2f}, {0, -1, 0}, 4.5f, {0, 1, 0}},
        {"capsule cap", Capsule(0.2f, 1.0f, {0, 0, 0}), {0, -4, 0}, {0, 1, 0}, 3.5f, {0, -1, 0}},
        {"capsule side", Capsule(0.2f, 1.0f, {0, 0, 0}), {-3, 0.1f, 0}, {1, 0, 0}, 2.8f, {-1, 0, 0}},
        {"mirrored hull",
         Hull({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 0, 0}, {-1, 1, 1}),
         {-3, 0.1f, 0.1f},
         {1, 0, 0},
         2.2f,
         glm::vec3(-1, 1, 1) / std::sqrt(3.0f)},
        {"scaled mesh", slanted, {2, -5, 0}, {0, 1, 0}, 6.0f, glm::normalize(glm::vec3(1, -2, 0))},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eng::PhysicsWorld w;
        w.Add(c.volume);
        const auto hit = w.Raycast(c.origin, c.direction, 100.0f, ~0u);
        ASSERT_TRUE(hit);
        EXPECT_NEAR(hit->distance, c.distance, 1e-5f);
        // This formula needs the directions in the table to be unit vectors.
        EXPECT_NEAR(glm::distance(hit->point, c.origin + c.direction * c.distance), 0.0f, 1e-5f);
        EXPECT_NEAR(glm::distance(hit->normal, c.normal), 0.0f, 1e-5f);
        // Starts again 0.01 behind the surface, going the same way.
        EXPECT_FALSE(w.Raycast(c.origin + c.direction * (c.distance + 0.01f), c.direction, 100.0f, ~0u))
            << "nothing is hit from inside a convex volume or past a mesh surface";
    }
}

TEST_F(PhysicsRaycast, SeesMovesBeforeStepAndRejectsBadRays) {
    const VolumeId a = Sphere({2, 0, 0}, 0.5f, 'a');
    // No Step follows, so the raycasts below must use the new position at once: the sphere's near
    // side is at z = 5 - 0.5 = 4.5, and nothing is left on the X axis.
    MoveTo(a, {0, 0, 5});
    const auto hit = world.Raycast({0, 0, 0}, {0, 0, 1}, 10.0f, ~0u);
    ASSERT_TRUE(hit);
    EXPECT_NEAR(hit->distance, 4.5f, 1e-4f);
    EXPECT_FALSE(world.Raycast({0, 0, 0}, {1, 0, 0}, 10.0f, ~0u));

    EXPECT_FALSE(world.Raycast({0, 0, 0}, {0, 0, 0}, 10.0f, ~0u));
    EXPECT_TRUE(world.RaycastAll({0, std::nanf(""), 0}, {0, 0, 1}, 10.0f, ~0u).empty());
    // One error for the zero direction and one for the NaN origin. The plain miss before them must
    // not log.
    EXPECT_EQ(log.ErrorCount(), 2);
    EXPECT_FALSE(world.Raycast({0, 0, 0}, {0, 0, 1}, -1.0f, ~0u)) << "a negative distance is just empty";
    // An infinite range is valid and finds the moved sphere.
    EXPECT_TRUE(world.Raycast({0, 0, 0}, {0, 0, 1}, std::numeric_limits<float>::infinity(), ~0u));
}

} // namespace
