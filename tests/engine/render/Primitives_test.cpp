/*
 * Checks generated and simplified meshes by their geometry alone, without a GL context. Two
 * helpers carry most of it: one pairs up directed edges to prove a surface closed, the other
 * counts triangles whose winding turns their normal towards a point inside. Both read the indices
 * without a bounds check, so they must only be given valid meshes.
 */
#include "engine/render/MeshSimplify.h"
#include "engine/render/Primitives.h"

#include <glm/glm.hpp>
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <utility>

namespace {

// Every directed edge once, and its reverse once: a closed surface whose
// triangles all wind the same way.
bool IsClosedAndConsistent(const eng::Mesh& m) {
    // Triangle (0, 1, 2) adds the edges 0-1, 1-2 and 2-0; its neighbour across the first must add
    // 1-0. Edges are matched by vertex index, so corners stored twice count as separate.
    std::map<std::pair<std::uint32_t, std::uint32_t>, int> directed;
    for (std::size_t t = 0; t + 2 < m.indices.size(); t += 3)
        for (int k = 0; k < 3; ++k) ++directed[{m.indices[t + k], m.indices[t + (k + 1) % 3]}];
    for (const auto& [edge, count] : directed) {
        // A count of two means a doubled triangle or a neighbour wound the other way.
        if (count != 1) return false;
        auto reverse = directed.find({edge.second, edge.first});
        if (reverse == directed.end() || reverse->second != 1) return false;
    }
    return true;
}

int TrianglesFacingInward(const eng::Mesh& m, glm::vec3 inside) {
    int inward = 0;
    for (std::size_t t = 0; t + 2 < m.indices.size(); t += 3) {
        const glm::vec3 a = m.positions[m.indices[t]], b = m.positions[m.indices[t + 1]],
                        c = m.positions[m.indices[t + 2]];
        // Compares the normal given by the winding with the direction from `inside` to the
        // triangle's middle. A triangle without area gives 0 and counts as inward too.
        if (glm::dot(glm::cross(b - a, c - a), (a + b + c) / 3.0f - inside) <= 0) ++inward;
    }
    return inward;
}

struct Solid {
    const char* name;
    eng::MeshPtr mesh;
    // Any point within the solid. The prism and the cylinder start at z = 0, so theirs lies
    // halfway along z.
    glm::vec3 inside;
    std::size_t triangles;
};

TEST(Primitives, SolidsAreClosedAndFaceOutward) {
    // Each sphere level splits a triangle into four: 20, 80, 320. The prism has three sides of two
    // triangles and two end caps, 8 in all.
    const Solid solids[] = {
        {"icosahedron", eng::MakeSphereMesh(0.5f, 0), glm::vec3(0), 20},
        {"sphere", eng::MakeSphereMesh(0.5f, 1), glm::vec3(0), 80},
        {"fine sphere", eng::MakeSphereMesh(0.2f, 2), glm::vec3(0), 320},
        {"prism", eng::MakePrismMesh(), glm::vec3(0, 0, 0.5f), 8},
        {"box", eng::MakeBoxMesh({1, 2, 3}), glm::vec3(0), 12},
        {"cylinder", eng::MakeCylinderMesh(0.1f, 0.5f, 8), glm::vec3(0, 0, 0.25f), 32},
    };
    for (const Solid& s : solids) {
        EXPECT_EQ(s.mesh->TriangleCount(), s.triangles) << s.name;
        EXPECT_EQ(TrianglesFacingInward(*s.mesh, s.inside), 0) << s.name;
        // The box keeps four vertices a face, so its edges do not join up.
        if (std::string(s.name) != "box") {
            EXPECT_TRUE(IsClosedAndConsistent(*s.mesh)) << s.name;
        }
        EXPECT_EQ(s.mesh->normals.size(), s.mesh->positions.size()) << s.name;
    }
}

TEST(Primitives, PrismSpansZeroToOneAndQuadFacesMinusZ) {
    const auto prism = eng::MakePrismMesh();
    for (const glm::vec3& p : prism->positions) {
        EXPECT_TRUE(p.z == 0.0f || p.z == 1.0f);
        EXPECT_NEAR(glm::length(glm::vec2(p)), 0.5f, 1e-5f);
    }
    const auto quad = eng::MakeQuadMesh();
    for (const glm::vec3& n : quad->normals) EXPECT_NEAR(n.z, -1.0f, 1e-6f);
}

TEST(MeshSimplify, CoarseSphereIsAClosedOutwardSphereWithFewerTriangles) {
    const auto sphere = eng::MakeSphereMesh(0.5f, 1);
    const auto coarse = eng::SimplifyMesh(*sphere, 20);
    ASSERT_NE(coarse, nullptr);
    EXPECT_LE(coarse->TriangleCount(), 20u);
    // The lower bound catches a simplifier that goes far past its target.
    EXPECT_GE(coarse->TriangleCount(), 12u);
    EXPECT_TRUE(IsClosedAndConsistent(*coarse));
    EXPECT_EQ(TrianglesFacingInward(*coarse, glm::vec3(0)), 0);
    for (const glm::vec3& p : coarse->positions) {
        EXPECT_LE(glm::length(p), 0.5f + 1e-5f);
        EXPECT_GE(glm::length(p), 0.35f) << "the shape caved in";
    }
}

// A null result means that the caller keeps its own mesh. The quad has open edges, the sphere's 80
// triangles are already under 100, and index 5 has no vertex among three.
TEST(MeshSimplify, LeavesOpenTinyAndBrokenMeshesAlone) {
    EXPECT_EQ(eng::SimplifyMesh(*eng::MakeQuadMesh(), 1), nullptr);
    EXPECT_EQ(eng::SimplifyMesh(*eng::MakeSphereMesh(0.5f, 1), 100), nullptr);
    eng::Mesh broken;
    broken.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
    broken.indices = {0, 1, 5};
    EXPECT_EQ(eng::SimplifyMesh(broken, 0), nullptr);
}

} // namespace
