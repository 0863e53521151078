/*
 * Checks generated meshes by their geometry instead of stored vertex lists: edges must pair up,
 * and volume, area and extent must match formulas. The edge check compares vertex indices, so it
 * suits meshes whose triangles share vertices; a flat-shaded mesh has to be welded first. Signed
 * volume then tells outward from inward winding, which the edge check alone cannot.
 */
#include "engine/mesh/MeshGenerators.h"

#include "engine/mesh/Weld.h"

#include <glm/geometric.hpp>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numbers>
#include <utility>

namespace {

using eng::Mesh;

// Closed and consistently wound: every directed edge appears exactly once
// and its reverse exactly once.
void ExpectClosedAndConsistent(const Mesh& mesh, const char* label) {
    // Triangle 0, 1, 2 adds the edges 0-1, 1-2 and 2-0, and its neighbour across the first must
    // add 1-0. A neighbour wound the other way adds 0-1 again, which raises that count to 2.
    std::map<std::pair<std::uint32_t, std::uint32_t>, int> edges;
    for (std::size_t t = 0; t < mesh.TriangleCount(); ++t)
        for (int k = 0; k < 3; ++k) ++edges[{mesh.indices[3 * t + k], mesh.indices[3 * t + (k + 1) % 3]}];
    for (const auto& [edge, count] : edges) {
        // A failed ASSERT leaves only this helper; the calling test goes on.
        ASSERT_EQ(count, 1) << label << ": edge " << edge.first << "-" << edge.second << " is repeated";
        ASSERT_EQ(edges.count({edge.second, edge.first}), 1u)
            << label << ": edge " << edge.first << "-" << edge.second << " is open or wound against its neighbour";
    }
}

// Positive when the triangles face outwards.
double SignedVolume(const Mesh& mesh) {
    double volume = 0;
    for (std::size_t t = 0; t < mesh.TriangleCount(); ++t) {
        const glm::dvec3 a = mesh.positions[mesh.indices[3 * t]];
        const glm::dvec3 b = mesh.positions[mesh.indices[3 * t + 1]];
        const glm::dvec3 c = mesh.positions[mesh.indices[3 * t + 2]];
        // Each triangle spans a tetrahedron with the origin, and its volume counts as negative
        // when the triangle faces the origin. On a closed mesh the parts outside cancel, so the
        // origin need not lie inside.
        volume += glm::dot(a, glm::cross(b, c)) / 6.0;
    }
    return volume;
}

TEST(MeshGenerators, ClosedMeshHitsTheTriangleCountAndIsAProperPuzzleModel) {
    // Torus volume 2 * pi^2 * R * r^2 with ring radius 0.18 and tube radius 0.07, about 0.0174.
    // The same radii give the width tested below: 2 * (0.18 + 0.07) = 0.5.
    const double torusVolume = 2.0 * M_PI * M_PI * 0.18 * 0.07 * 0.07;
    for (const int target : {100, 1000, 10000, 100000}) {
        for (const std::uint64_t seed : {0u, 1u, 42u}) {
            const Mesh mesh = eng::MakeClosedMesh(target, seed);
            const std::string label = std::to_string(target) + " seed " + std::to_string(seed);
            const double triangles = static_cast<double>(mesh.TriangleCount());
            // A small grid cannot come as close to the target: 100 may give 90 to 110 triangles,
            // while 1000 must give 990 to 1010.
            EXPECT_NEAR(triangles, target, 0.1 * target) << label;
            if (target >= 1000) {
                EXPECT_NEAR(triangles, target, 0.01 * target) << label;
            }
            ExpectClosedAndConsistent(mesh, label.c_str());
            EXPECT_TRUE(eng::IsWelded(mesh)) << label;
            // Coarse grids cut the round tube short.
            if (target >= 1000) {
                EXPECT_NEAR(SignedVolume(mesh), torusVolume, 0.1 * torusVolume) << label;
            } else {
                EXPECT_GT(SignedVolume(mesh), 0.5 * torusVolume) << label;
            }

            glm::vec3 lo(1e9f), hi(-1e9f);
            for (const glm::vec3& p : mesh.positions) {
                lo = glm::min(lo, p);
                hi = glm::max(hi, p);
            }
            EXPECT_NEAR(hi.x - lo.x, 0.5f, 0.03f) << label;
            EXPECT_NEAR(hi.z - lo.z, 0.5f, 0.03f) << label;

            // Counts the triangles at each vertex. Six everywhere is possible on a torus, whose
            // Euler characteristic is 0, and means two triangles per vertex overall.
            std::vector<int> valence(mesh.VertexCount(), 0);
            for (std::uint32_t index : mesh.indices) ++valence[index];
            for (int v : valence) ASSERT_EQ(v, 6) << label;
        }
    }
    // A target of 0 still gives a mesh; 18 is two triangles for each cell of a 3 by 3 grid.
    EXPECT_EQ(eng::MakeClosedMesh(0).TriangleCount(), 18u);
}

TEST(MeshGenerators, ClosedMeshIsDeterministicAndSeedOnlyMovesVertices) {
    const Mesh a = eng::MakeClosedMesh(2000, 5);
    EXPECT_EQ(a.positions, eng::MakeClosedMesh(2000, 5).positions);
    const Mesh exact = eng::MakeClosedMesh(2000, 0);
    const Mesh other = eng::MakeClosedMesh(2000, 6);
    EXPECT_EQ(a.indices, other.indices);
    EXPECT_EQ(a.indices, exact.indices);
    EXPECT_NE(a.positions, other.positions);
    float largest = 0;
    // Vertices can be compared one by one because the index lists were found equal above.
    for (std::size_t v = 0; v < a.VertexCount(); ++v)
        largest = std::max(largest, glm::length(a.positions[v] - exact.positions[v]));
    EXPECT_GT(largest, 0.0f);
    EXPECT_LT(largest, 0.002f);
}

TEST(MeshGenerators, CubeAndFlatShading) {
    const Mesh cube = eng::MakeCube();
    EXPECT_EQ(cube.VertexCount(), 8u);
    EXPECT_EQ(cube.TriangleCount(), 12u);
    ExpectClosedAndConsistent(cube, "cube");
    EXPECT_NEAR(SignedVolume(cube), 0.125, 1e-6);
    // The bits of v pick the signs of x, y and z: v = 5 is binary 101, so the corner is (0.25,
    // -0.25, 0.25).
    for (int v = 0; v < 8; ++v)
        EXPECT_EQ(cube.positions[v], glm::vec3(v & 1 ? 0.25f : -0.25f, v & 2 ? 0.25f : -0.25f, v & 4 ? 0.25f : -0.25f));

    const Mesh torus = eng::MakeClosedMesh(300);
    const Mesh flat = eng::MakeFlatShaded(torus);
    ASSERT_EQ(flat.VertexCount(), 3 * torus.TriangleCount());
    EXPECT_EQ(flat.name, torus.name);
    for (std::size_t k = 0; k < flat.indices.size(); ++k) {
        ASSERT_EQ(flat.indices[k], k);
        ASSERT_EQ(flat.positions[k], torus.positions[torus.indices[k]]);
    }
    // Welding must bring back exactly the original vertex count, so the copies of a corner all
    // merge and no two different corners do.
    const Mesh rewelded = eng::Weld(flat);
    EXPECT_EQ(rewelded.VertexCount(), torus.VertexCount());
    ExpectClosedAndConsistent(rewelded, "rewelded torus");
}

// Every triangle of the disc turns the same way (counter-clockwise with x
// right and y up), so together they cover the unit circle's area once.
TEST(MeshGenerators, DiscCoversTheUnitCircleOnceWithOneWinding) {
    for (int segments : {1, 3, 64}) {
        SCOPED_TRACE(segments);
        const Mesh disc = eng::MakeDisc(segments);
        // Fewer than three segments are raised to three, so 1 gives a triangle fan with 4
        // vertices, the extra one being the centre.
        const int n = std::max(segments, 3);
        ASSERT_EQ(disc.VertexCount(), std::size_t(n) + 1);
        ASSERT_EQ(disc.TriangleCount(), std::size_t(n));
        double area = 0;
        for (std::size_t t = 0; t < disc.TriangleCount(); ++t) {
            const glm::vec3 a = disc.positions[disc.indices[3 * t]], b = disc.positions[disc.indices[3 * t + 1]],
                            c = disc.positions[disc.indices[3 * t + 2]];
            const double z = double((b - a).x) * (c - a).y - double((b - a).y) * (c - a).x;
            EXPECT_GT(z, 0.0) << "triangle " << t;
            area += z / 2;
        }
        // Each of the n triangles has two sides of length 1 with an angle of 2 * pi / n between
        // them. The sum is 1.299 for n = 3 and 3.137 for n = 64, just under pi.
        EXPECT_NEAR(area, 0.5 * n * std::sin(2 * std::numbers::pi / n), 1e-5);
        for (const glm::vec3& p : disc.positions) EXPECT_EQ(p.z, 0.0f);
    }
}

} // namespace
