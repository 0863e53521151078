/*
 * Drives the puzzle's parts through small hand-made or generated meshes and checks what each
 * leaves behind. Most tests build a fixture that sets the puzzle up from a mesh, draw lines with
 * Connect, then read the shared mesh state, the vertex labels and the scene objects. Objects are
 * held through weak references, so a test can ask after a few frames whether they have been
 * destroyed. Effects that take time need the test's clock to be moved on by Frame or Seconds; the
 * rest is checked right after the call. The prism and completion-stage tests do without the
 * fixture and wire their component by hand.
 */
#include "core/SO_Input.h"
#include "engine/mesh/MeshGenerators.h"
#include "mesh_scene/Mesh_AddColliderToMesh.h"
#include "mesh_scene/Mesh_CompletionStageHandler.h"
#include "mesh_scene/Mesh_PrismRenderer.h"
#include "mesh_scene/Mesh_ShrinkLines.h"
#include "tests/support/PuzzleFixture.h"
#include "tests/support/ReferencePuzzle.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using testing_support::PuzzleFixture;
using testing_support::TestWorld;
using namespace Vorn::MeshScene;

// Compares axis by axis, so `eps` bounds each coordinate's error and not the distance between the
// points.
void ExpectNear(glm::vec3 a, glm::vec3 b, float eps = 1e-5f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

TEST(PuzzleSetUp, OneObjectPerVertexAndAResetReplacesThemAll) {
    PuzzleFixture f(eng::MakeCube());
    ASSERT_EQ(f.state.Vertexes.size(), 8u);
    EXPECT_EQ(f.state.Triangles->size(), 12u);
    std::vector<eng::Ref<eng::GameObject>> first;
    for (int i = 0; i < 8; ++i) {
        EXPECT_EQ(f.V(i).VertexID, i);
        EXPECT_EQ(f.V(i).Owner().Name(), "vertex " + std::to_string(i));
        EXPECT_EQ(f.V(i).Owner().Parent(), f.model);
        // A corner can have more than three neighbours, because the diagonals that split the
        // cube's square sides into triangles are edges too.
        EXPECT_GE(f.V(i).VertexConnections.size(), 3u) << "every cube corner has at least its three edges";
        first.emplace_back(f.V(i).Owner());
    }
    EXPECT_EQ(f.Label(0), std::to_string(f.V(0).VertexConnections.size()));
    // The `||` stops at the first line that is accepted, so one line is drawn whichever vertices
    // are neighbours. The child count at the end relies on that.
    ASSERT_TRUE(f.Connect(0, 1) || f.Connect(0, f.V(0).VertexConnections[0]));
    f.initializer->OnResetPuzzle();
    EXPECT_EQ(f.state.Vertexes.size(), 8u);
    EXPECT_TRUE(f.state.FirstLevelTriangles.Empty()) << "the state never holds the old puzzle's progress";
    // The old objects are looked at only after a frame has passed, while the state's own lists are
    // right as soon as the reset returns.
    f.t.Frame();
    for (const auto& old : first) EXPECT_FALSE(old) << "the old vertices went before the new ones came";
    EXPECT_EQ(f.model->ChildCount(), 8u + 1u) << "eight new vertices and the one line drawn before the reset";
}

TEST(PuzzleState, TriangleListTakesEntriesThreeAtATime) {
    // Seven entries make 7 / 3 = 2 triangles; the 4 left at the end starts a third that is never
    // filled, and is dropped.
    auto list = GetTriangleList::GetTriangles({0, 1, 2, 2, 1, 3, 4});
    ASSERT_EQ(list->size(), 2u);
    EXPECT_EQ((*list)[1]->ToInt(), (std::array<int, 3>{2, 1, 3}));
    EXPECT_EQ(GetTriangleList::Triangles(), list) << "the utility's own list, not a copy";
}

TEST(PuzzleRules, CountersClosingAndFalseLines) {
    // Two triangles sharing the edge 1-2: 0 1 2 and 2 1 3.
    eng::Mesh m;
    // Vertex 4 lies apart and no index names it, so it has no edges to draw.
    m.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}, {3, 3, 0}};
    m.indices = {0, 1, 2, 2, 1, 3};
    PuzzleFixture f(std::move(m));
    EXPECT_TRUE(f.V(4).IsRetired()) << "a vertex in no triangle is closed off at once";
    EXPECT_TRUE(f.Connect(1, 2));
    EXPECT_EQ(f.state.FirstLevelTriangles.Count(), 2u);
    EXPECT_EQ(f.Label(1), "2");
    EXPECT_FALSE(f.Connect(2, 1)) << "one line between two vertices";
    EXPECT_FALSE(f.Connect(1, 1));
    EXPECT_TRUE(f.Connect(0, 3)) << "not neighbours: a false line";
    EXPECT_EQ(f.V(0).FalseConnections, std::vector<int>{3});
    // A false line uses up a place just as a true one does: vertex 0 has two neighbours, and 2 - 1
    // = 1.
    EXPECT_EQ(f.Label(0), "1");
    EXPECT_TRUE(f.Connect(0, 1));
    EXPECT_EQ(f.Label(0), "0");
    // The edge 2-0 belongs to the mesh, yet it is refused: the lines to 3 and 1 have taken both of
    // vertex 0's places. Only deleting lines frees them again.
    EXPECT_FALSE(f.Connect(2, 0)) << "vertex 0 is used up by its false line";
    EXPECT_EQ(f.faceUpdates, 0);
    f.state.DeleteLinesConnectedToVertex(f.V(0));
    EXPECT_TRUE(f.V(0).FalseConnections.empty());
    EXPECT_TRUE(f.V(0).TrueConnections.empty()) << "a line bordering no complete face goes too";
    // The far end of a deleted line gets its place back as well: vertex 3 has the neighbours 2 and
    // 1 and is at its full count again.
    EXPECT_EQ(f.Label(3), "2");
    EXPECT_TRUE(f.Connect(0, 1));
    EXPECT_TRUE(f.Connect(2, 0));
    EXPECT_EQ(f.faceUpdates, 1);
    EXPECT_TRUE(f.V(0).IsRetired()) << "every edge drawn, its only triangle complete";
    EXPECT_EQ(f.Label(0), "");
    // Retiring is immediate in the vertex's own state, but its sphere and text remain until the
    // routine has run.
    ASSERT_TRUE(f.V(0)._sphereObject);
    f.t.Frame(40); // the retire routine's 0.3 s
    EXPECT_FALSE(f.V(0)._sphereObject) << "a retired vertex's sphere goes for good";
    EXPECT_FALSE(f.V(0)._textObject);
    EXPECT_NE(f.V(0).Owner().Get<eng::Collider>(), nullptr) << "the vertex keeps its touch volume";
    EXPECT_FALSE(f.V(1).IsVertexClosedOff()) << "its other triangle is open";
    f.state.DeleteLinesConnectedToVertex(f.V(1));
    // Both lines at vertex 1, to 2 and to 0, border the complete triangle 0 1 2, so the deletion
    // finds nothing it may take.
    EXPECT_EQ(f.V(1).TrueConnections.size(), 2u) << "lines bordering a complete face stay";
}

// A large model's vertices are made a batch a frame, after the first frame,
// each told its neighbours as it comes: the same ids and neighbours as made
// all at once.
TEST(MeshInitializer, ALargeModelIsMadeOverFramesWithEveryVertexAsIfMadeAtOnce) {
    struct Case {
        int triangles;
        bool spread;
    };
    // The small mesh is made in one go within the first frame and the large one in batches, so
    // both paths are held against the same reference.
    for (const Case c : {Case{200, false}, Case{6000, true}}) {
        SCOPED_TRACE(c.triangles);
        const eng::Mesh mesh = eng::MakeClosedMesh(c.triangles, 2);
        testing_support::PuzzleFixture f(mesh);
        ASSERT_TRUE(f.state.PuzzleSetUp);
        const std::size_t n = mesh.positions.size();
        if (c.spread) {
            EXPECT_EQ(f.firstFrameVertices, 0u) << "the first frame is left to the scene";
            // The division rounds up, so a last batch that is only partly filled still counts as a
            // frame: one vertex more than two full batches gives 3.
            EXPECT_EQ(f.setUpFrames,
                      int((n + Mesh_MeshInitializer::kVerticesPerFrame - 1) / Mesh_MeshInitializer::kVerticesPerFrame));
        } else {
            EXPECT_EQ(f.firstFrameVertices, n);
            EXPECT_EQ(f.setUpFrames, 0);
        }
        const reference::Puzzle ref(int(n), std::vector<int>(mesh.indices.begin(), mesh.indices.end()));
        ASSERT_EQ(f.state.Vertexes.size(), n);
        for (std::size_t i = 0; i < n; ++i) {
            ASSERT_EQ(f.V(int(i)).VertexID, int(i));
            // The lists are compared as they stand, so the order of the neighbours has to match
            // the reference and not just the set of them.
            ASSERT_EQ(f.V(int(i)).VertexConnections, ref.vertexes[i].connections) << "vertex " << i;
        }
    }
}

TEST(PrismRenderer, PointsWidthsAndTheRemovalRoutine) {
    TestWorld t(0.02f);
    eng::Scene& s = t.NewScene();
    eng::GameObject& line = s.CreateObject("line");
    auto& p = line.Add<Mesh_PrismRenderer>();
    p.SetPoints({0, 1, 0}, {2, 1, 0});
    // The prism's span is one unit long in local space, from the origin to z = -1. The length of 2
    // between the points therefore becomes the z scale, while the object itself sits on the start
    // point.
    EXPECT_NEAR(line.LocalScale().z, -2.0f, 1e-6f);
    ExpectNear(line.Position(), {0, 1, 0});
    ExpectNear(line.TransformPoint({0, 0, -1}), {2, 1, 0}); // the far end of the unit span

    p.SetWidth(0.01f);
    ExpectNear(line.LocalScale(), {0.01f, 0.01f, -2.0f});

    eng::Ref<eng::GameObject> ref(line);
    t.Frame(); // routines start inside frames of 0.02 s
    p.DestroyLine();
    // DestroyLine takes its first step before it returns. The state is then 0.6, which cuts the
    // width to 0.006 and the length from 2 to 1.2.
    EXPECT_NEAR(p._currentWidth, 0.01f * 0.6f, 1e-6f) << "first step at once: state 0.6";
    ExpectNear(p.End(), {1.2f, 1, 0}); // shortened towards the start
    ExpectNear(line.TransformPoint({0, 0, -1}), {1.2f, 1, 0});
    t.Frame();
    // The state drops by 0.4 for each frame of 0.02 s: 0.6, 0.2, -0.2. Each step scales the width
    // left by the step before, not the first width, so it runs 0.01, 0.006, 0.0012, 0.
    EXPECT_NEAR(p._currentWidth, 0.01f * 0.6f * 0.2f, 1e-7f);
    p.SetWidth(1.0f);
    EXPECT_NEAR(p._currentWidth, 0.01f * 0.6f * 0.2f, 1e-7f) << "a shrinking line ignores widths";
    t.Frame();
    EXPECT_EQ(p._currentWidth, 0.0f) << "state -0.2 clamps to nothing";
    EXPECT_TRUE(ref);
    t.Frame();
    EXPECT_FALSE(ref) << "destroyed on the frame after the last step";
}

TEST(FaceUpdator, TwoCompleteTrianglesGiveSixCornersInOrder) {
    eng::Mesh m;
    m.positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}, {1, 1, 0}};
    m.indices = {0, 1, 2, 2, 1, 3};
    PuzzleFixture f(std::move(m));
    // Five lines are enough for two triangles because 1-2 is shared.
    for (auto [a, b] : std::vector<std::pair<int, int>>{{0, 1}, {1, 2}, {2, 0}, {1, 3}, {3, 2}})
        ASSERT_TRUE(f.Connect(a, b));
    const eng::Mesh& faces = *f.model->Get<eng::MeshFilter>()->mesh;
    // The face mesh shares no corners: each triangle brings three positions of its own and the
    // indices simply count up. Position 3 is thus vertex 2, the first corner of the triangle 2 1
    // 3, and position 5 is vertex 3.
    EXPECT_EQ(faces.indices, (std::vector<std::uint32_t>{0, 1, 2, 3, 4, 5}));
    ASSERT_EQ(faces.positions.size(), 6u);
    ExpectNear(faces.positions[3], {0, 1, 0});
    ExpectNear(faces.positions[5], {1, 1, 0});
}

TEST(ShrinkLines, LinesGoOverTheShrinkTimeAndAResetStopsARunningShrink) {
    PuzzleFixture f(eng::MakeCube());
    auto& shrink = f.model->Add<Mesh_ShrinkLines>();
    shrink._meshState = &f.state;
    // The style is put on the template before any line is drawn, so that the lines made from it
    // carry this style.
    auto look = std::make_shared<eng::PrismLineStyle>();
    f.state.LineTemplate->Get<Mesh_PrismRenderer>()->style = look;
    // Complete the cube.
    for (int i = 0; i < 8; ++i)
        for (int n : std::vector<int>(f.V(i).VertexConnections)) f.Connect(i, n);
    // Every edge was offered from both of its ends and the second offer is refused, which is why
    // the results of Connect are not checked. The twelve triangles, two to a side, show that the
    // cube is whole.
    ASSERT_EQ(f.state.CompleteTriangles.Count(), 12u);
    std::vector<eng::Ref<eng::GameObject>> lines;
    for (const auto& l : f.state.Lines.ToVector()) lines.emplace_back(l->Owner());
    shrink.OnPuzzleComplete();
    // Half way: one factor for all, the lines still there, their touch
    // volumes gone and their transforms as they were.
    const glm::mat4 pivot = lines.front()->LocalToWorld();
    f.t.Seconds(1.5);
    // Half of the 3 s does not mean half the factor: it still stands near 0.75.
    EXPECT_NEAR(shrink.Factor(), 0.75f, 0.02f);
    const auto& shrinking = lines.front()->Get<Mesh_PrismRenderer>()->style;
    ASSERT_TRUE(shrinking && shrinking->shrink);
    EXPECT_FLOAT_EQ(shrinking->shrink->factor, shrink.Factor());
    EXPECT_FALSE(look->shrink) << "the lines' own style is left as it was";
    for (const auto& l : lines) {
        ASSERT_TRUE(l);
        EXPECT_FALSE(l->Get<Mesh_PrismRenderer>()->_prismCollider);
        EXPECT_EQ(l->Get<Mesh_PrismRenderer>()->style, shrinking) << "one style for the whole shrink";
    }
    EXPECT_EQ(lines.front()->LocalToWorld(), pivot);
    // 1.5 s and 1.6 s together pass the 3 s of the shrink, so lines and vertices must both have
    // been taken down.
    f.t.Seconds(1.6);
    for (const auto& l : lines) EXPECT_FALSE(l);
    EXPECT_EQ(f.state.Lines.Count(), 0u);
    EXPECT_TRUE(f.state.Vertexes.empty());

    // The tutorial's timing: a reset lands ResetPuzzleTimer (3 s) after the
    // completion, while the 3 s shrink is still on its last frame.
    f.initializer->OnResetPuzzle();
    for (int i = 0; i < 8; ++i)
        for (int n : std::vector<int>(f.V(i).VertexConnections)) f.Connect(i, n);
    shrink.OnPuzzleComplete();
    f.t.Seconds(3.0 - 1.0 / 90);
    // The running shrink is stopped before the new shape is made. Left running, its last step
    // would fall due with the new vertices already in the state's list.
    shrink.OnPuzzleReset();
    f.initializer->OnResetPuzzle();
    std::vector<eng::Ref<eng::GameObject>> fresh;
    for (const auto& v : f.state.Vertexes) fresh.emplace_back(v->Owner());
    // One second is far more than the shrink had left, so a teardown still under way would show
    // itself here.
    f.t.Seconds(1.0);
    ASSERT_EQ(f.state.Vertexes.size(), 8u);
    for (const auto& v : fresh) EXPECT_TRUE(v) << "the new shape survives";
}

// A model with more lines than one frame takes down: every line goes before
// any vertex, no frame takes more than its share, and the lists empty only
// when the last vertex has gone.
TEST(ShrinkLines, ALargeModelIsTakenDownOverFramesLinesFirst) {
    PuzzleFixture f(eng::MakeClosedMesh(1200, 3));
    auto& shrink = f.model->Add<Mesh_ShrinkLines>();
    shrink._meshState = &f.state;
    for (int i = 0; i < int(f.state.Vertexes.size()); ++i)
        for (int n : std::vector<int>(f.V(i).VertexConnections)) f.Connect(i, n);
    ASSERT_EQ(f.state.CompleteTriangles.Count(), f.state.Triangles->size());
    std::vector<eng::Ref<eng::GameObject>> lines, vertices;
    for (const auto& l : f.state.Lines.ToVector()) lines.emplace_back(l->Owner());
    for (const auto& v : f.state.Vertexes) vertices.emplace_back(v->Owner());
    // With more than two full batches of lines, their removal has to spread over at least three
    // frames.
    ASSERT_GT(lines.size(), 2 * Mesh_ShrinkLines::kDestroyLinesPerFrame);
    const auto alive = [](const std::vector<eng::Ref<eng::GameObject>>& list) {
        return std::size_t(std::count_if(list.begin(), list.end(), [](const auto& o) { return bool(o); }));
    };
    shrink.OnPuzzleComplete();
    f.t.Seconds(shrink._shrinkLinesTime);
    // The shrink time has just run out, so the first lines may already be gone, but no vertex may
    // be.
    std::size_t linesLeft = alive(lines), verticesLeft = alive(vertices);
    ASSERT_EQ(verticesLeft, vertices.size());
    int frames = 0;
    // The limit of 200 frames makes a teardown that gets stuck fail the checks below instead of
    // looping for ever.
    while ((linesLeft > 0 || verticesLeft > 0) && frames < 200) {
        f.t.Frame();
        ++frames;
        const std::size_t l = alive(lines), v = alive(vertices);
        EXPECT_LE(linesLeft - l, Mesh_ShrinkLines::kDestroyLinesPerFrame);
        EXPECT_LE(verticesLeft - v, Mesh_ShrinkLines::kDestroyVerticesPerFrame);
        // Only frames that end with lines left are checked, so the vertices may begin to go in the
        // very frame that takes the last line.
        if (l > 0) {
            EXPECT_EQ(v, vertices.size()) << "a vertex went before the last line";
        }
        if (v > 0) {
            EXPECT_FALSE(f.state.Vertexes.empty());
        }
        linesLeft = l;
        verticesLeft = v;
    }
    EXPECT_EQ(linesLeft + verticesLeft, 0u);
    EXPECT_GT(frames, 2);
    EXPECT_EQ(f.state.Lines.Count(), 0u);
    EXPECT_TRUE(f.state.Vertexes.empty());
}

TEST(AddColliderToMesh, ThePortalVolumeIsAddedOnceAndOnlyForAChosenObject) {
    PuzzleFixture f(eng::MakeCube());
    // Counts the colliders of every kind on the model itself, as each match adds 1; those on its
    // children are left out.
    auto volumes = [&f] {
        int n = 0;
        for (const auto& c : f.model->Components()) n += dynamic_cast<eng::Collider*>(c.get()) != nullptr;
        return n;
    };
    auto& portal = f.scene.CreateObject("portal").Add<Mesh_AddColliderToMesh>([&](Mesh_AddColliderToMesh& p) {
        p._meshManager = *f.model;
        p._sceneStarter = &f.starter;
    });
    f.starter.SceneObject = nullptr;
    portal.AddColliderToPortal();
    EXPECT_EQ(volumes(), 0) << "no chosen object";
    f.starter.SceneObject = &f.object;
    portal.AddColliderToPortal();
    portal.AddColliderToPortal();
    EXPECT_EQ(volumes(), 1) << "a puzzle completed again does not stack a second volume";
}

TEST(CompletionStages, ThresholdsForSmallModels) {
    struct Case {
        int triangles;
        std::vector<std::string> events; // per face, in order
    };
    // A stage is reached when the share of complete faces is at or above its threshold. With four
    // faces, 1/4 is already the quarter. With three, 1/3 passes the quarter, 2/3 the half, and 3/3
    // both the third stage and the end. A single face passes all four at once.
    const Case cases[] = {
        {4, {"quarter", "half", "three", "complete"}},
        // Stages passed on the completing face come before the completion.
        {3, {"quarter", "half", "three complete"}},
        {1, {"quarter half three complete"}},
    };
    for (const Case& c : cases) {
        eng::AssetDatabase assets;
        TestWorld t;
        SO_MeshState& state = assets.Create<SO_MeshState>("state");
        std::vector<int> ids;
        // The same three vertices serve for every triangle, since the stages depend on how many
        // are complete and not on their shape.
        for (int i = 0; i < c.triangles; ++i) ids.insert(ids.end(), {0, 1, 2});
        state.SetTriangles(GetTriangleList::GetTriangles(ids));
        std::string log;
        auto event = [&](const char* name) {
            auto& e = assets.Create<GameEvent>(name);
            // The name is captured by value because the response runs long after this call; the
            // log is captured by reference so that all four events write to one string in the
            // order they come.
            t.NewScene(name).CreateObject(name).Add<GameEventListener>([&](GameEventListener& l) {
                l.Event = &e;
                l.Response = {
                    [&log, name] { log += log.empty() || log.back() == '|' ? name : std::string(" ") + name; }};
            });
            return &e;
        };
        auto& stages = t.NewScene("stages").CreateObject("stages").Add<Mesh_CompletionStageHandler>();
        stages._meshState = &state;
        stages._completePuzzleEvent = event("complete");
        stages._firstQuarterCompletion = event("quarter");
        stages._midPointCompletion = event("half");
        stages._thirdQuarterCompletion = event("three");
        std::vector<std::string> perFace;
        for (const auto& tri : *state.Triangles) {
            // Level 3 marks the triangle complete. No lines are drawn here, so the handler has to
            // be told of the new face by hand.
            state.SetLevel(*tri, 3);
            log.clear();
            stages.OnFaceUpdate();
            perFace.push_back(log);
        }
        EXPECT_EQ(perFace, c.events) << c.triangles << " triangles";
    }
}

} // namespace

namespace {

using namespace Vorn::MeshScene;
using testing_support::PuzzleFixture;

TEST(LineWidth, LinesFollowThePlayersScaleOnlyWhileBothGripsAreHeld) {
    PuzzleFixture f(eng::MakeCube());
    Vorn::Core::SO_Input input;
    FloatVariable& width =
        f.assets.Create<FloatVariable>("lineWidth", [](FloatVariable& v) { v.InitialValue = 0.01f; });
    FloatVariable& scale = f.assets.Create<FloatVariable>("playerScale", [](FloatVariable& v) { v.InitialValue = 1; });
    f.lineScaling->_input = &input;
    auto* templ = f.state.LineTemplate->Get<Mesh_Line>();
    // The variables go on the template before the line is drawn, so that the new line is made with
    // them.
    templ->_lineWidth = &width;
    templ->_playerScale = &scale;
    ASSERT_TRUE(f.Connect(0, f.V(0).VertexConnections[0]));
    Mesh_Line& line = *f.state.Lines.ToVector().front();
    f.t.Frame();
    EXPECT_FLOAT_EQ(line._prismRenderer->_currentWidth, 0.01f);
    scale.RuntimeValue = 2;
    input.HandL = true;
    f.t.Frame();
    EXPECT_FLOAT_EQ(line._prismRenderer->_currentWidth, 0.01f) << "one grip is not the scaling gesture";
    input.HandR = true;
    f.t.Frame();
    // The width is the base times the player's scale, 0.01 * 2 = 0.02. Selecting then gives 0.02 *
    // 1.5 = 0.03 at once, without a frame in between.
    EXPECT_FLOAT_EQ(line._prismRenderer->_currentWidth, 0.02f);
    line.SelectLine();
    EXPECT_FLOAT_EQ(line._prismRenderer->_currentWidth, 0.03f) << "a highlighted line is half as wide again";
}

} // namespace
