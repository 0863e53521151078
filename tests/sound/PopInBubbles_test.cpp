// The bubble sounds of the puzzle's pop-in in the real scene: a small model
// bubbles on every vertex; a large one stays within the per-frame and
// at-once limits every frame and still bubbles throughout.
#include "engine/audio/AudioSource.h"
#include "engine/mesh/MeshGenerators.h"
#include "mesh_scene/Mesh_VertexData.h"
#include "mesh_scene/Mesh_VertexPopIn.h"
#include "tests/support/PuzzleScene.h"

#include <gtest/gtest.h>

namespace {

using Vorn::MeshScene::Mesh_VertexPopIn;

struct PopInRun {
    std::uint64_t started = 0, skipped = 0;
    int mostStartedInAFrame = 0, mostPlaying = 0;
    int vertices = 0;
};

// Every frame until all have shown: bubbles started that frame, and bubble
// sources playing on the vertices (the only sources a vertex has then).
PopInRun PopInAll(int triangles) {
    testing_support::PuzzleScene s(eng::MakeClosedMesh(triangles, 1));
    Mesh_VertexPopIn* queue = s.state->Vertexes[0]->_popIn.get();
    EXPECT_NE(queue, nullptr);
    if (!queue) return {};
    PopInRun r;
    r.vertices = int(s.state->Vertexes.size());
    for (int frame = 0; frame < 400 && (queue->Waiting() > 0 || frame < 280); ++frame) {
        const std::uint64_t before = queue->BubblesStarted();
        s.t.Frame();
        r.mostStartedInAFrame = std::max(r.mostStartedInAFrame, int(queue->BubblesStarted() - before));
        int playing = 0;
        for (const auto& v : s.state->Vertexes)
            if (v)
                for (auto* source : v->Owner().GetAllInChildren<eng::AudioSource>()) playing += source->IsPlaying();
        r.mostPlaying = std::max(r.mostPlaying, playing);
    }
    EXPECT_EQ(queue->Waiting(), 0u);
    r.started = queue->BubblesStarted();
    r.skipped = queue->BubblesSkipped();
    return r;
}

TEST(PopInBubbles, ASmallModelBubblesOnEveryVertex) {
    const PopInRun r = PopInAll(1000);
    EXPECT_EQ(r.started, std::uint64_t(r.vertices));
    EXPECT_EQ(r.skipped, 0u);
    EXPECT_LT(r.mostStartedInAFrame, Mesh_VertexPopIn::kMaxBubblesStartedPerFrame) << "no limit reached";
    EXPECT_LT(r.mostPlaying, Mesh_VertexPopIn::kMaxBubblesPlaying);
}

TEST(PopInBubbles, ALargeModelStaysWithinTheLimitsAndStillBubblesThroughout) {
    const PopInRun r = PopInAll(10000);
    EXPECT_EQ(r.started + r.skipped, std::uint64_t(r.vertices)) << "every vertex asked once";
    EXPECT_GT(r.skipped, 0u);
    EXPECT_LE(r.mostStartedInAFrame, Mesh_VertexPopIn::kMaxBubblesStartedPerFrame);
    EXPECT_LE(r.mostPlaying, Mesh_VertexPopIn::kMaxBubblesPlaying);
    EXPECT_GE(r.mostPlaying, Mesh_VertexPopIn::kMaxBubblesPlaying / 2) << "the limit is used, not starved";
    // 64 at once of at most 9 frames each: 7 or more starts a frame over 2.9 s
    EXPECT_GT(r.started, 1000u);
}

} // namespace
