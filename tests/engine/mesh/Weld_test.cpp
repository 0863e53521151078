/*
 * Tests welding, which merges vertices at nearly the same position, and the clean-up steps around
 * it. Meshes built by hand, by generators or from seeded random numbers go through both eng::Weld
 * and the slow ReferenceWeld, and the results must agree bit for bit. Other tests check worked
 * examples, non-finite positions and bad indices, and the search for degenerate and repeated
 * triangles. The last two run PrepareGameModel, which combines these steps, and check the mesh it
 * leaves and the warnings it writes.
 */
#include "engine/mesh/Weld.h"

#include "engine/mesh/MeshGenerators.h"
#include "tests/engine/mesh/WeldReference.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <limits>
#include <random>
#include <string>

namespace {

using eng::Mesh;
using glm::vec3;

// Indices are taken as given, without a range check, so tests can pass ones that name no vertex or
// leave a triangle incomplete.
Mesh MakeMesh(std::vector<vec3> positions, std::vector<std::uint32_t> indices) {
    Mesh mesh;
    mesh.name = "test";
    mesh.positions = std::move(positions);
    mesh.indices = std::move(indices);
    return mesh;
}

// Bit-exact, so that -0 and +0 or a one-ulp difference show up.
bool SameBits(const vec3& a, const vec3& b) { return std::memcmp(&a, &b, sizeof(vec3)) == 0; }

// A failed ASSERT leaves only this helper, so a caller looping over cases goes on to the next one.
// The sizes are compared first because the loop reads both lists with one index.
void ExpectSameWeld(const Mesh& expected, const Mesh& actual, const std::string& label) {
    ASSERT_EQ(expected.positions.size(), actual.positions.size()) << label;
    for (std::size_t v = 0; v < expected.positions.size(); ++v)
        ASSERT_TRUE(SameBits(expected.positions[v], actual.positions[v])) << label << ": vertex " << v;
    ASSERT_EQ(expected.indices, actual.indices) << label;
    EXPECT_EQ(expected.name, actual.name) << label;
}

// Random triangles over `vertexCount` vertices drawn from `distinct` centres,
// each moved by up to `jitter` on every axis.
Mesh RandomMesh(std::uint32_t seed, int vertexCount, int distinct, float jitter, int triangles) {
    std::mt19937 rng(seed);
    std::uniform_real_distribution<float> unit(-0.25f, 0.25f);
    std::uniform_real_distribution<float> offset(-jitter, jitter);
    std::vector<vec3> centres(static_cast<std::size_t>(distinct));
    for (vec3& c : centres) c = vec3(unit(rng), unit(rng), unit(rng));
    Mesh mesh;
    mesh.name = "random";
    for (int v = 0; v < vertexCount; ++v) {
        // Centres are drawn with replacement, so one can be picked several times and another not
        // at all, even when there are as many centres as vertices.
        vec3 p = centres[rng() % centres.size()];
        // Two vertices of one centre can end up 2 * jitter apart on each axis. A jitter of 2e-6
        // gives at most 4e-6 an axis, about 6.9e-6 in all and below the weld distance of 1e-5;
        // 8e-6 can land on either side.
        if (jitter > 0) p += vec3(offset(rng), offset(rng), offset(rng));
        mesh.positions.push_back(p);
    }
    // Nothing stops a triangle from naming one vertex twice, so degenerate triangles go through
    // the weld as well.
    for (int t = 0; t < 3 * triangles; ++t) mesh.indices.push_back(rng() % static_cast<std::uint32_t>(vertexCount));
    return mesh;
}

// A cube with four vertices a face, as exported with per-face normals: each
// corner position appears three times.
Mesh Cube24() {
    const Mesh cube = eng::MakeCube();
    // Corners of each face in loop order, split below from the first one: face {0, 4, 6, 2}
    // becomes triangles 0, 4, 6 and 0, 6, 2. The order of the faces also decides the vertex order
    // after welding.
    const int faces[6][4] = {{0, 4, 6, 2}, {1, 3, 7, 5}, {0, 1, 5, 4}, {2, 6, 7, 3}, {0, 2, 3, 1}, {4, 5, 7, 6}};
    Mesh mesh;
    mesh.name = "cube24";
    for (const auto& face : faces) {
        const auto base = static_cast<std::uint32_t>(mesh.positions.size());
        for (int corner : face) mesh.positions.push_back(cube.positions[static_cast<std::size_t>(corner)]);
        mesh.indices.insert(mesh.indices.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    return mesh;
}

// An exported model (each triangle with its own corners, so every index
// names its own place) where some corners are one ulp off their neighbours'
// and some zeros carry a sign: near duplicates in a list Weld can take over.
Mesh ExportedWithNearCorners() {
    // The fixed vertices 5 and 11 set below need a list of at least 12 positions.
    Mesh mesh = eng::MakeFlatShaded(eng::MakeClosedMesh(300));
    mesh.name = "exported";
    for (std::size_t v = 0; v < mesh.positions.size(); v += 37)
        mesh.positions[v].x = std::nextafter(mesh.positions[v].x, 1.0f);
    mesh.positions[5] = vec3(0.0f, 0.3f, 0.1f);
    // This differs from vertex 5 only in the sign of x. The two are at distance zero and must
    // merge, and the bitwise comparison shows which of them was kept.
    mesh.positions[11] = vec3(-0.0f, 0.3f, 0.1f);
    return mesh;
}

TEST(Weld, MatchesTheStepByStepWeldOnEveryKindOfMesh) {
    // Points along a line 0.6e-5 apart: each is the same as its neighbours,
    // not as the ones after them.
    Mesh chain;
    chain.name = "chain";
    // The remainder puts every point in the list twice, 20 vertices apart. Being close does not
    // carry over here: one step is 0.6e-5 and merges, two steps are 1.2e-5 and do not, so the
    // result depends on the order in which vertices are visited.
    for (int v = 0; v < 40; ++v)
        chain.positions.push_back(vec3(0.1f + 0.6e-5f * static_cast<float>(v % 20), 0.2f, 0.0f));
    std::mt19937 rng(7);
    for (int t = 0; t < 90; ++t) chain.indices.push_back(rng() % 40);

    // Vertices 0, 1 and 3 are one position with different zero signs. Vertex 0 is kept with its
    // bits, vertex 2 becomes 1, and the indices turn into 0, 0, 1, 0, 1, 0.
    const Mesh zeros =
        MakeMesh({{0.0f, 0.0f, 0.0f}, {-0.0f, 0.0f, -0.0f}, {1, 0, 0}, {0.0f, -0.0f, 0.0f}}, {0, 1, 2, 3, 2, 1});
    const struct {
        const char* label;
        Mesh mesh;
    } cases[] = {
        {"flat-shaded cube", eng::MakeFlatShaded(eng::MakeCube())},
        {"24-vertex cube", Cube24()},
        {"flat-shaded torus", eng::MakeFlatShaded(eng::MakeClosedMesh(200))},
        {"exported with near corners", ExportedWithNearCorners()},
        {"welded torus", eng::MakeClosedMesh(200)},
        {"A A B", MakeMesh({{0, 0, 0}, {0, 0, 0}, {1, 0, 0}}, {0, 1, 2})},
        {"no repeats", RandomMesh(1, 300, 300, 0.0f, 200)},
        {"many repeats", RandomMesh(2, 600, 40, 0.0f, 300)},
        {"jitter below the weld distance", RandomMesh(3, 600, 60, 2e-6f, 300)},
        {"jitter across the weld distance", RandomMesh(4, 600, 60, 8e-6f, 300)},
        {"jitter across, few centres", RandomMesh(5, 400, 8, 6e-6f, 200)},
        {"jitter above the weld distance", RandomMesh(6, 600, 60, 5e-5f, 300)},
        {"near chain", chain},
        {"signed zeros", zeros},
        {"unused vertices", MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 0, 0}, {0, 1, 0}, {1, 0, 0}}, {1, 3, 4})},
    };
    // Every index in these cases must name a vertex and every position must be finite: the
    // reference looks vertices up unchecked and finds no match for a NaN.
    for (const auto& c : cases) ExpectSameWeld(mesh_test::ReferenceWeld(c.mesh), eng::Weld(c.mesh), c.label);
}

TEST(Weld, KeepsEveryTriangleCornerAtItsPosition) {
    for (const Mesh& source :
         {eng::MakeFlatShaded(eng::MakeClosedMesh(500, 3)), Cube24(), RandomMesh(8, 500, 50, 2e-6f, 400)}) {
        // The 2e-6 jitter of the random mesh keeps all vertices of one centre within the weld
        // distance of each other, so each group can shrink to a single vertex.
        const Mesh welded = eng::Weld(source);
        ASSERT_EQ(welded.indices.size(), source.indices.size());
        // Welding may renumber corners but not reorder or drop them, so corner k can be compared
        // directly. at() throws if a welded index is out of range.
        for (std::size_t k = 0; k < source.indices.size(); ++k)
            ASSERT_TRUE(eng::SamePosition(welded.positions.at(welded.indices[k]), source.positions[source.indices[k]]))
                << "corner " << k;
        EXPECT_TRUE(eng::IsWelded(welded));
        // A welded mesh has nothing left to merge, so a second pass must return it bit for bit,
        // with its indices unchanged.
        ExpectSameWeld(welded, eng::Weld(welded), "welding twice");
    }
}

TEST(Weld, CasesFromTheModelGuide) {
    const Mesh cube = eng::Weld(Cube24());
    ASSERT_EQ(cube.VertexCount(), 8u);
    EXPECT_EQ(cube.TriangleCount(), 12u);
    // Corners in order of first occurrence: the first face is 0, 4, 6, 2.
    const Mesh reference = eng::MakeCube();
    // The first two faces already name all eight corners, so the other four add nothing to this
    // order.
    const int order[8] = {0, 4, 6, 2, 1, 3, 7, 5};
    for (int v = 0; v < 8; ++v) EXPECT_EQ(cube.positions[v], reference.positions[order[v]]) << v;
    std::vector<int> uses(8, 0);
    for (std::uint32_t index : cube.indices) ++uses.at(index);
    // A corner belongs to three faces and to one or two triangles in each, which makes three uses
    // the minimum.
    for (int v = 0; v < 8; ++v) EXPECT_GE(uses[v], 3) << "corner " << v << " is shared by its three faces";

    // With nothing to merge, neither the vertices nor the indices may be renumbered.
    const Mesh distinct = MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {0, 1, 2, 0, 2, 3, 3, 2, 1});
    const Mesh same = eng::Weld(distinct);
    EXPECT_EQ(same.positions, distinct.positions);
    EXPECT_EQ(same.indices, distinct.indices);

    // Vertices 0 and 1 become 0, and vertex 2 becomes 1. Both triangles now name a vertex twice
    // and still stay in the list: removing them is left to DropDegenerateTriangles.
    const Mesh aab = eng::Weld(MakeMesh({{0, 0, 0}, {0, 0, 0}, {1, 0, 0}}, {0, 1, 2, 2, 1, 0}));
    EXPECT_EQ(aab.positions, (std::vector<vec3>{{0, 0, 0}, {1, 0, 0}}));
    EXPECT_EQ(aab.indices, (std::vector<std::uint32_t>{0, 0, 1, 1, 0, 0}));
}

TEST(Weld, KeepsOddInputApartAndMarked) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // Index 9 is past the six vertices. The pair at (1, 2, 3) is the only one that can merge,
    // since NaN equals nothing and inf - inf is NaN.
    Mesh odd = MakeMesh({{nan, 0, 0}, {nan, 0, 0}, {inf, 0, 0}, {inf, 0, 0}, {1, 2, 3}, {1, 2, 3}},
                        {0, 1, 2, 3, 4, 5, 9, 0, 4});
    const Mesh welded = eng::Weld(odd);
    EXPECT_EQ(welded.VertexCount(), 5u) << "non-finite positions never merge";
    // The bad index is replaced by a marker rather than removed, so the list keeps its nine
    // entries and the triangles after it stay aligned.
    EXPECT_EQ(welded.indices, (std::vector<std::uint32_t>{0, 1, 2, 3, 4, 4, eng::kInvalidIndex, 0, 4}));

    EXPECT_TRUE(eng::Weld(Mesh{}).positions.empty());

    // Normals come out only if they went in: one for each of the 8 welded vertices here, and none
    // for the plain cube below.
    Mesh withNormals = Cube24();
    withNormals.RecalculateNormals();
    EXPECT_EQ(eng::Weld(withNormals).normals.size(), 8u);
    EXPECT_TRUE(eng::Weld(Cube24()).normals.empty());
}

// The close pairs lie just under and just over the weld distance of 1e-5. Moving 0.52e-5 on all
// three axes is about 0.9e-5 in a straight line, so that pair still counts as one position. The
// pair around zero is only 2e-6 apart but on two sides of a border, which a search within a single
// cell would miss.
TEST(Weld, IsWeldedFindsAnyTwoVerticesAtOnePosition) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const struct {
        const char* label;
        std::vector<vec3> positions;
        bool welded;
    } cases[] = {
        {"cube", eng::MakeCube().positions, true},
        {"flat cube", eng::MakeFlatShaded(eng::MakeCube()).positions, false},
        {"0.9e-5 apart", {{0.3f, 0.1f, 0.2f}, {0.3f + 0.9e-5f, 0.1f, 0.2f}}, false},
        {"diagonal 0.9e-5 apart", {{0.3f, 0.1f, 0.2f}, {0.3f + 0.52e-5f, 0.1f + 0.52e-5f, 0.2f + 0.52e-5f}}, false},
        {"1.1e-5 apart", {{0.3f, 0.1f, 0.2f}, {0.3f + 1.1e-5f, 0.1f, 0.2f}}, true},
        {"across a grid cell border", {{-1e-6f, 0, 0}, {1e-6f, 0, 0}}, false},
        {"signed zeros", {{0.0f, 0, 0}, {-0.0f, 0, 0}}, false},
        {"two NaN", {{nan, 0, 0}, {nan, 0, 0}}, true},
        {"empty", {}, true},
    };
    // The meshes have no triangles, so the answer rests on positions alone; an empty list has no
    // pair and counts as welded.
    for (const auto& c : cases) EXPECT_EQ(eng::IsWelded(MakeMesh(c.positions, {})), c.welded) << c.label;
}

TEST(Weld, DropsDegenerateTrianglesAndFindsDuplicates) {
    // Six triangles and one leftover index. (0, 0, 1), (1, 2, 1) and (3, 3, 3) name a vertex twice
    // and go; the leftover 2 stays at the end.
    Mesh mesh = MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
                         {0, 0, 1, 0, 1, 2, 1, 2, 1, 3, 3, 3, 2, 1, 0, 0, 3, 1, 2});
    const std::uint64_t version = mesh.Version();
    EXPECT_EQ(eng::DropDegenerateTriangles(mesh), 3u);
    EXPECT_EQ(mesh.indices, (std::vector<std::uint32_t>{0, 1, 2, 2, 1, 0, 0, 3, 1, 2}));
    EXPECT_GT(mesh.Version(), version);
    EXPECT_EQ(eng::DropDegenerateTriangles(mesh), 0u);

    // Triangles match by their set of vertices, whatever the starting corner or winding: 1 and 3
    // repeat triangle 0, and 4 repeats triangle 2. Each pair names the first occurrence, and no
    // positions are needed.
    const Mesh repeats = MakeMesh({}, {0, 1, 2, 2, 0, 1, 0, 1, 3, 1, 0, 2, 3, 1, 0});
    const auto duplicates = eng::FindDuplicateTriangles(repeats);
    ASSERT_EQ(duplicates.size(), 3u);
    EXPECT_EQ(duplicates[0].first, 0u);
    EXPECT_EQ(duplicates[0].duplicate, 1u);
    EXPECT_EQ(duplicates[1].first, 0u);
    EXPECT_EQ(duplicates[1].duplicate, 3u);
    EXPECT_EQ(duplicates[2].first, 2u);
    EXPECT_EQ(duplicates[2].duplicate, 4u);
}

TEST(Weld, PrepareGameModelWeldsAndCleansWithWarnings) {
    Mesh model = eng::MakeFlatShaded(eng::MakeCube());
    // Two corners of one more triangle at one position: degenerate once welded.
    model.positions.insert(model.positions.end(), {model.positions[0], model.positions[0], model.positions[1]});
    // The flat-shaded cube uses vertices 0 to 35, so the added corners are 36 to 38. That makes 39
    // vertices and 13 triangles, of which 8 and 12 remain.
    model.indices.insert(model.indices.end(), {36, 37, 38});
    std::vector<std::string> warnings;
    eng::PrepareGameModel(model, warnings);
    EXPECT_TRUE(eng::IsWelded(model));
    EXPECT_EQ(model.VertexCount(), 8u);
    EXPECT_EQ(model.TriangleCount(), 12u);
    // Warnings follow the order of the steps: the weld comes first, since only the weld makes the
    // added triangle degenerate.
    ASSERT_EQ(warnings.size(), 2u);
    EXPECT_NE(warnings[0].find("welded 39 vertices into 8"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[1].find("dropped 1 degenerate"), std::string::npos) << warnings[1];

    // One fault for each warning: the last 2 starts a triangle without finishing it, index 7 is
    // past the four vertices, and vertex 3 is used by no triangle.
    Mesh broken = MakeMesh({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {5, 5, 5}}, {0, 1, 2, 0, 1, 7, 2});
    warnings.clear();
    eng::PrepareGameModel(broken, warnings);
    EXPECT_EQ(broken.indices, (std::vector<std::uint32_t>{0, 1, 2}));
    ASSERT_EQ(warnings.size(), 3u);
    EXPECT_NE(warnings[0].find("incomplete triangle"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[1].find("dropped 1 triangles naming no vertex"), std::string::npos) << warnings[1];
    EXPECT_NE(warnings[2].find("1 vertices belong to no triangle"), std::string::npos) << warnings[2];

    Mesh fine = eng::MakeCube();
    const std::uint64_t version = fine.Version();
    warnings.clear();
    eng::PrepareGameModel(fine, warnings);
    EXPECT_TRUE(warnings.empty());
    // An unchanged version shows that a mesh with nothing to fix is not marked as edited.
    EXPECT_EQ(fine.Version(), version);
    EXPECT_EQ(fine.indices, eng::MakeCube().indices);
}

TEST(Weld, PrepareGameModelDropsRepeatedTrianglesWithOneWarning) {
    // The cube's triangles three times over, as separate corners (so they
    // repeat only once welded), turned and flipped: still 12 faces to play.
    const Mesh cube = eng::MakeCube();
    // Starting from a copy puts the original 12 triangles first, so they are the ones that must
    // survive.
    Mesh model = cube;
    for (std::size_t t = 0; t < cube.TriangleCount(); ++t) {
        const std::uint32_t* i = &cube.indices[3 * t];
        // Two more copies of the triangle: one turned, with the same winding, and one flipped.
        for (const std::uint32_t corner : {i[1], i[2], i[0], i[2], i[1], i[0]}) {
            // The index goes in before its position, so the size is exactly the number of the
            // vertex added next.
            model.indices.push_back(static_cast<std::uint32_t>(model.positions.size()));
            model.positions.push_back(cube.positions[corner]);
        }
    }
    std::vector<std::string> warnings;
    eng::PrepareGameModel(model, warnings);
    EXPECT_EQ(model.VertexCount(), 8u);
    EXPECT_EQ(model.indices, cube.indices) << "the first of each triangle stays, in place";
    EXPECT_TRUE(eng::FindDuplicateTriangles(model).empty());
    ASSERT_EQ(warnings.size(), 2u);
    // Two extra copies of 12 triangles make 24, reported in one warning after the one at index 0.
    EXPECT_NE(warnings[1].find("dropped 24 duplicate triangles"), std::string::npos) << warnings[1];
}

} // namespace
