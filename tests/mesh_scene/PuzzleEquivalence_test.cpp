// The game's indexed puzzle state against the plain linear-scan rules, over
// long seeded sequences of play: draws, false lines, streaks, deletions.
#include "engine/mesh/MeshGenerators.h"
#include "tests/support/PuzzleFixture.h"
#include "tests/support/ReferencePuzzle.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using testing_support::PuzzleFixture;
using Vorn::MeshScene::Mesh_Triangle;
using Vorn::MeshScene::TriangleSet;

// The reference puzzle works with signed ids, so the mesh's unsigned indices are converted.
std::vector<int> Indices(const eng::Mesh& m) { return std::vector<int>(m.indices.begin(), m.indices.end()); }

// Holds the game and the reference side by side and asserts that they agree. Both are kept by
// reference and must outlive it. Triangles have no number of their own in the game, so they are
// named by their place in the state's list, which must not be replaced while this is in use.
struct Comparison {
    PuzzleFixture& game;
    reference::Puzzle& ref;
    std::map<const Mesh_Triangle*, int> index;

    Comparison(PuzzleFixture& g, reference::Puzzle& r) : game(g), ref(r) {
        for (std::size_t i = 0; i < g.state.Triangles->size(); ++i) index[(*g.state.Triangles)[i].get()] = int(i);
    }
    // Keeps the set's own order, so the comparison covers the order of the triangles as well as
    // which ones are in it. A triangle from outside the list makes `at` throw.
    std::vector<int> Ids(const TriangleSet& set) {
        std::vector<int> out;
        for (const Mesh_Triangle* t : set.ToVector()) out.push_back(index.at(t));
        return out;
    }
    // A failed ASSERT leaves only this method, not its caller, so Play has to ask for fatal
    // failures itself. Later checks lean on earlier ones: line sizes are compared before the lines
    // are indexed.
    void Check(const std::string& where) {
        ASSERT_EQ(Ids(game.state.CompleteTriangles), ref.complete) << where;
        ASSERT_EQ(Ids(game.state.FirstLevelTriangles), ref.first) << where;
        ASSERT_EQ(Ids(game.state.SecondLevelTriangles), ref.second) << where;
        for (std::size_t i = 0; i < ref.vertexes.size(); ++i) {
            const auto& r = ref.vertexes[i];
            auto& v = game.V(int(i));
            ASSERT_EQ(v.VertexConnections, r.connections) << where << " vertex " << i;
            ASSERT_EQ(v.TrueConnections, r.trueConnections) << where << " vertex " << i;
            ASSERT_EQ(v.FalseConnections, r.falseConnections) << where << " vertex " << i;
            ASSERT_EQ(game.Label(int(i)), r.label) << where << " vertex " << i;
            ASSERT_EQ(v.IsRetired(), r.retired) << where << " vertex " << i;
            ASSERT_EQ(v.IsVertexClosedOff(), ref.ClosedOff(r)) << where << " vertex " << i;
        }
        const auto lines = game.state.Lines.ToVector();
        ASSERT_EQ(lines.size(), ref.lines.size()) << where;
        for (std::size_t i = 0; i < lines.size(); ++i) {
            ASSERT_EQ(lines[i]->InId(), ref.lines[i].in) << where;
            ASSERT_EQ(lines[i]->OutId(), ref.lines[i].out) << where;
        }
        ASSERT_EQ(game.faceUpdates, ref.faceUpdates) << where;
        // The face mesh grown triangle by triangle equals the one rebuilt whole.
        const eng::Mesh& faces = *game.model->Get<eng::MeshFilter>()->mesh;
        const std::vector<int> corners = ref.FaceCorners();
        ASSERT_EQ(faces.positions.size(), corners.size()) << where;
        // Compared exactly, since a face corner should be a copy of its vertex's local position
        // and not a recomputed value.
        for (std::size_t k = 0; k < corners.size(); ++k)
            ASSERT_EQ(faces.positions[k], game.V(corners[k]).Owner().LocalPosition()) << where;
    }
};

// Makes the same random moves on both puzzles, compares what each move returns and then the whole
// state. Moves are chosen from the game's side, which is sound because the previous check found
// the two equal.
void Play(const eng::Mesh& mesh, std::uint64_t seed, int steps) {
    PuzzleFixture game(mesh);
    reference::Puzzle ref(int(mesh.positions.size()), Indices(mesh));
    Comparison cmp(game, ref);
    cmp.Check("after set-up");
    eng::Random rng(seed);
    const int n = int(mesh.positions.size());
    // No streak can start until an edge move has set this; until then rolls from 55 to 69 fall
    // through to the any-two-vertices move.
    int streakEnd = -1;
    for (int step = 0; step < steps && !::testing::Test::HasFatalFailure(); ++step) {
        const int roll = rng.Range(0, 100);
        std::string what;
        if (roll < 55) { // a model edge, as a player finding its way
            const auto& t = *(*game.state.Triangles)[std::size_t(rng.Range(0, int(game.state.Triangles->size())))];
            const auto ids = t.ToInt();
            const int k = rng.Range(0, 3);
            // Wraps round the triangle: k = 2 pairs the third corner with the first.
            const int a = ids[std::size_t(k)], b = ids[std::size_t((k + 1) % 3)];
            what = "edge " + std::to_string(a) + "-" + std::to_string(b);
            ASSERT_EQ(game.Connect(a, b), ref.MakeConnection(a, b)) << what;
            streakEnd = b;
        } else if (roll < 70 && streakEnd >= 0) { // on from the last vertex: a streak
            const auto& around = game.V(streakEnd).VertexConnections;
            // Skips the check as well as the frame, which loses nothing because neither puzzle has
            // changed.
            if (around.empty()) continue;
            const int b = around[std::size_t(rng.Range(0, int(around.size())))];
            what = "streak " + std::to_string(streakEnd) + "-" + std::to_string(b);
            ASSERT_EQ(game.Connect(streakEnd, b), ref.MakeConnection(streakEnd, b)) << what;
            // Moves on even when both puzzles refused the line, so a streak can jump to a vertex
            // it isn't joined to.
            streakEnd = b;
        } else if (roll < 80) { // any two vertices: mostly false lines, some refusals
            // Both may be the same vertex, which is one of the refusals.
            const int a = rng.Range(0, n), b = rng.Range(0, n);
            what = "any " + std::to_string(a) + "-" + std::to_string(b);
            ASSERT_EQ(game.Connect(a, b), ref.MakeConnection(a, b)) << what;
        } else if (roll < 90) {
            const int v = rng.Range(0, n);
            what = "delete at " + std::to_string(v);
            game.state.DeleteLinesConnectedToVertex(game.V(v));
            ref.DeleteLinesConnectedToVertex(v);
        } else {
            const auto lines = game.state.Lines.ToVector();
            if (lines.empty()) continue;
            // One index serves for both puzzles because the last check found their lines in the
            // same order.
            const std::size_t i = std::size_t(rng.Range(0, int(lines.size())));
            // Asked before the removal, while the line still exists on both sides; a line that may
            // not be selected is left alone.
            ASSERT_EQ(game.state.IsLineSelecteable(*lines[i]), ref.IsLineSelecteable(ref.lines[i]));
            if (!ref.IsLineSelecteable(ref.lines[i])) continue;
            what = "remove line " + std::to_string(i);
            game.state.RemoveSingleLine(*lines[i]);
            ref.RemoveSingleLine(i);
        }
        cmp.Check("step " + std::to_string(step) + " (" + what + ")");
        // Up to seven moves pile up between frames, so the two must also agree while removals are
        // still waiting to run.
        if (step % 7 == 0) game.t.Frame(); // let removals and retirements run
    }
}

TEST(PuzzleEquivalence, LongRandomPlayMatchesTheLinearScanRules) {
    const struct {
        const char* name;
        eng::Mesh mesh;
        int steps;
    } cases[] = {
        {"cube", eng::MakeCube(), 600},
        {"closed 200", eng::MakeClosedMesh(200, 3), 2500},
        {"closed 1000", eng::MakeClosedMesh(1000, 4), 4000},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The seed is the same for all meshes, but the draws depend on vertex, triangle and line
        // counts, so each mesh gets its own game, and a failure repeats.
        Play(c.mesh, 17, c.steps);
    }
}

} // namespace
