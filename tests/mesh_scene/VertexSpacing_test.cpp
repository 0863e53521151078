// Vertex spacing: the nearest pair found with the grid agrees with a check of
// every pair, and the touch radius keeps a hand at one vertex off every other.
#include "engine/base/Random.h"
#include "engine/mesh/MeshGenerators.h"
#include "mesh_scene/Mesh_VertexSpacing.h"

#include <gtest/gtest.h>

#include <glm/geometric.hpp>

#include <cmath>
#include <limits>

namespace {

using Vorn::MeshScene::NearestVertexDistance;
using Vorn::MeshScene::VertexTouchRadius;

// This check of every pair is the yardstick for the grid search. Pairs 1e-6 or less apart are
// passed over, so coincident points don't give a distance of zero, and with no other pair the
// result stays infinity.
float NearestByEveryPair(const std::vector<glm::vec3>& p) {
    float best = std::numeric_limits<float>::infinity();
    for (std::size_t i = 0; i < p.size(); ++i)
        for (std::size_t j = i + 1; j < p.size(); ++j) {
            const float d = glm::distance(p[i], p[j]);
            if (d > 1e-6f) best = std::min(best, d);
        }
    return best;
}

TEST(VertexSpacing, TheGridFindsTheNearestPairOfEveryKindOfCloud) {
    struct Case {
        const char* name;
        std::vector<glm::vec3> points;
    };
    eng::Random rng(42);
    auto cloud = [&](int n, float size) {
        std::vector<glm::vec3> p;
        for (int i = 0; i < n; ++i) p.push_back({rng.Range(0.0f, size), rng.Range(0.0f, size), rng.Range(0.0f, size)});
        return p;
    };
    // Each cloud puts a different strain on a grid: no extent in y, a wide gap between dense
    // clusters, coordinates of both signs. In the hand-written ones the answer can be read off:
    // the coincident pair is passed over, which leaves 0.003, and the last cloud gives 0.5, from 3
    // to 3.5 in y.
    std::vector<Case> cases{
        {"uniform", cloud(800, 1.0f)},
        {"flat",
         [&] {
             auto p = cloud(600, 0.5f);
             for (auto& q : p) q.y = 0;
             return p;
         }()},
        {"two far clusters",
         [&] {
             auto p = cloud(300, 0.01f);
             for (auto q : cloud(300, 0.01f)) p.push_back(q + glm::vec3(50, 0, -20));
             return p;
         }()},
        {"a coincident pair and a near one", {{0, 0, 0}, {0, 0, 0}, {1, 1, 1}, {1.003f, 1, 1}, {-2, 0, 0}}},
        {"two", {{0, 0, 0}, {0, 0.25f, 0}}},
        {"negative and huge", {{-1e4f, 3, 0}, {1e4f, 0, 0}, {0, 0, 1e4f}, {-1e4f, 3.5f, 0}}},
    };
    for (const Case& c : cases)
        EXPECT_NEAR(NearestVertexDistance(c.points), NearestByEveryPair(c.points), 1e-6f) << c.name;
    // One point or none makes no pair, so the answer is infinity and not zero.
    EXPECT_TRUE(std::isinf(NearestVertexDistance({{1, 2, 3}})));
    EXPECT_TRUE(std::isinf(NearestVertexDistance({})));
}

TEST(VertexSpacing, ANearVertexThatSharesNoEdgeShrinksTheTouchVolumes) {
    // Two triangles 10 cm across; the apex of one 7 mm from a corner of the other.
    eng::Mesh m;
    m.positions = {{0, 0, 0}, {0.1f, 0, 0}, {0.05f, 0.08f, 0}, {0.057f, 0.08f, 0}, {0.16f, 0.1f, 0}, {0.11f, 0.18f, 0}};
    m.indices = {0, 1, 2, 3, 4, 5};
    const float r = VertexTouchRadius(m);
    // The factor 1.5 stands for the reach of a hand, so r has to stay under about 0.0047 for the 7
    // mm gap.
    EXPECT_LT(1.5f * r, 0.007f) << "a hand at one vertex reaches the other";
    EXPECT_GT(r, 0.002f) << "still a sphere one can see";

    m.positions[3] = {0.1f, 0.08f, 0}; // 5 cm apart
    // The nearest pair is now 0.05 apart. A reach of 1.5 * 0.018 = 0.027 fits well inside that, so
    // closeness no longer shrinks the radius.
    EXPECT_FLOAT_EQ(VertexTouchRadius(m), 0.018f);
}

// The same reach rule on a dense mesh, measured against the mesh's own nearest distance. The lower
// bound keeps the radius from passing simply by falling towards zero.
TEST(VertexSpacing, OnALargeModelNoHandAtAVertexReachesAnother) {
    const eng::Mesh m = eng::MakeClosedMesh(100000, 3);
    const float r = VertexTouchRadius(m);
    EXPECT_LT(1.5f * r, NearestVertexDistance(m.positions));
    EXPECT_GE(r, 0.0002f);
}

} // namespace
