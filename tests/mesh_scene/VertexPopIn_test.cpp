// The puzzle's vertex pop-in in the real scene: every vertex waits in the one
// queue, shows between the shortest and longest delay, and one destroyed
// before its time is simply skipped.
#include "engine/mesh/MeshGenerators.h"
#include "mesh_scene/Mesh_VertexData.h"
#include "mesh_scene/Mesh_VertexPopIn.h"
#include "tests/support/PuzzleScene.h"

#include <gtest/gtest.h>

namespace {

using namespace Vorn::MeshScene;

int Shown(const SO_MeshState& state) {
    int n = 0;
    for (const auto& v : state.Vertexes)
        if (v && v->_sphereObject && v->_sphereObject->ActiveInHierarchy()) ++n;
    return n;
}

TEST(VertexPopIn, EveryVertexShowsOnceWithinTheDelayRangeAndAGoneOneIsSkipped) {
    testing_support::PuzzleScene s(eng::MakeClosedMesh(400, 2));
    const int count = int(s.state->Vertexes.size());
    Mesh_VertexPopIn* queue = s.state->Vertexes[0]->_popIn.get();
    ASSERT_NE(queue, nullptr);
    EXPECT_EQ(int(queue->Waiting()), count);
    eng::Destroy(s.state->Vertexes[5]->Owner());
    s.t.Seconds(0.09);
    EXPECT_EQ(Shown(*s.state), 0) << "none before the shortest delay";
    s.t.Seconds(1.5);
    const int halfway = Shown(*s.state);
    EXPECT_GT(halfway, count / 4);
    EXPECT_LT(halfway, count * 3 / 4);
    s.t.Seconds(1.45);
    EXPECT_EQ(Shown(*s.state), count - 1) << "all but the destroyed one by the longest delay";
    EXPECT_EQ(queue->Waiting(), 0u);
    EXPECT_EQ(s.t.log.CountContaining(eng::LogLevel::Error, ""), 0);
}

} // namespace
