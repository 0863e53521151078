// The connection handler in the real puzzle scene, driven through the
// scripted controllers: moves and button presses only.
#include "analytics/SO_AllData.h"
#include "blackboard/ValueVariables.h"
#include "engine/mesh/MeshGenerators.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "mesh_scene/Mesh_ControllerConnectionHandler.h"
#include "mesh_scene/Mesh_Line.h"
#include "mesh_scene/Mesh_PrismRenderer.h"
#include "mesh_scene/Mesh_VertexData.h"
#include "mesh_scene/SO_MeshState.h"
#include "tests/support/PuzzleScene.h"

#include <gtest/gtest.h>

namespace {

using namespace Vorn::MeshScene;
using eng::XrButton;
using eng::XrNode;

// A running puzzle with the right hand as the test's hand. `puzzle` must stay the first member,
// because the reference and pointers after it are initialised from it.
struct Scene {
    testing_support::PuzzleScene puzzle;
    testing_support::TestWorld& t = puzzle.t;
    SO_MeshState* state = puzzle.state;
    Mesh_ControllerConnectionHandler* right = nullptr;
    Vorn::Analytics::SO_AllData* data = puzzle.assets.Find<Vorn::Analytics::SO_AllData>("AllData");

    explicit Scene(eng::Mesh mesh) : puzzle(std::move(mesh)) {
        // Both hands have a handler in the world, so the right one is picked by its `_hand`.
        for (auto* h : t.world.FindObjectsOfType<Mesh_ControllerConnectionHandler>())
            if (h->_hand == XrNode::RightHand) right = h;
        Away();
        t.Seconds(3.2); // every vertex has popped in
        // Drops whatever was recorded during setup, so the tests count pulses from zero.
        t.xr->ClearImpulses();
    }
    glm::vec3 At(int v) { return state->Vertexes[std::size_t(v)]->Owner().Position(); }
    // The pose only takes effect as the world advances, so frames are run before returning and
    // callers can check the result straight away.
    void Move(glm::vec3 p) {
        t.xr->SetPose(XrNode::RightHand, {p, {1, 0, 0, 0}});
        t.Frame(3);
    }
    // A resting place clear of the small models used here. The tests count on nothing being
    // touched at this point.
    void Away() { Move({0.35f, 1.25f, 0.0f}); }
    // The button keeps its state until set again, so a press stays held through any moves made
    // before the release.
    void Button(XrButton b, bool held) {
        t.xr->SetButton(XrNode::RightHand, b, held);
        t.Frame(3);
    }
    // Reads a's list only; it does not show that b lists a as well.
    bool Joined(int a, int b) {
        const auto& l = state->Vertexes[std::size_t(a)]->TrueConnections;
        return std::find(l.begin(), l.end(), b) != l.end();
    }
    // Tells pulses apart by their exact amplitude and duration, as in 0.4 and 0.005 for a touch or
    // 0.8 and 0.01 for starting a line. Exact float comparison works because the tests repeat the
    // same literals. It counts everything since the last clear.
    int Impulses(float amplitude, float duration) {
        int n = 0;
        for (const auto& i : t.xr->Impulses())
            n += i.node == XrNode::RightHand && i.amplitude == amplitude && i.duration == duration;
        return n;
    }
};

TEST(ConnectionHandler, DrawOneLineByReleasingOnAnotherVertex) {
    Scene s(eng::MakeCube());
    // The second vertex comes from the first one's connection list, so the line follows a model
    // edge and is looked for among the true connections.
    const int a = 0, b = s.state->Vertexes[0]->VertexConnections[0];
    s.Move(s.At(a));
    EXPECT_EQ(s.Impulses(0.4f, 0.005f), 1) << "touching a vertex";
    s.Button(XrButton::Trigger, true);
    EXPECT_EQ(s.Impulses(0.8f, 0.01f), 1) << "starting a line";
    EXPECT_TRUE(s.right->_lineRend->visible) << "the preview follows the hand";
    // Leaves the first vertex with the trigger still held, so the line is finished by the release
    // at b.
    s.Away();
    s.Move(s.At(b));
    s.Button(XrButton::Trigger, false);
    EXPECT_TRUE(s.Joined(a, b));
    EXPECT_EQ(s.state->Lines.Count(), 1u);
    EXPECT_EQ(s.Impulses(0.7f, 0.005f), 1) << "a line made";
    EXPECT_FALSE(s.right->_lineRend->visible);
}

TEST(ConnectionHandler, ADrawnLineFollowsTheScaleGestureAndLeavesFacingTheHeadToTheGpu) {
    Scene s(eng::MakeCube());
    const int a = 0, b = s.state->Vertexes[0]->VertexConnections[0];
    s.Move(s.At(a));
    s.Button(XrButton::Trigger, true);
    s.Move(s.At(b));
    s.Button(XrButton::Trigger, false);
    ASSERT_EQ(s.state->Lines.Count(), 1u);
    Mesh_PrismRenderer& prism = *s.state->Lines.ToVector().front()->_prismRenderer;
    const float width = prism._currentWidth;

    auto* scale = s.puzzle.assets.Find<FloatVariable>("playerScale");
    scale->RuntimeValue *= 2;
    s.t.Frame(3);
    EXPECT_FLOAT_EQ(prism._currentWidth, width) << "no gesture, no resize";
    // Hands brought to half their distance with both grips: twice the size.
    s.Away();
    s.t.xr->SetPose(XrNode::LeftHand, {{-0.35f, 1.25f, 0}, {1, 0, 0, 0}});
    s.t.xr->SetButton(XrNode::LeftHand, XrButton::Grip, true);
    s.t.xr->SetButton(XrNode::RightHand, XrButton::Grip, true);
    s.t.Frame(3);
    s.t.xr->SetPose(XrNode::LeftHand, {{-0.175f, 1.25f, 0}, {1, 0, 0, 0}});
    s.t.xr->SetPose(XrNode::RightHand, {{0.175f, 1.25f, 0}, {1, 0, 0, 0}});
    s.t.Frame(3);
    ASSERT_FLOAT_EQ(scale->RuntimeValue, 2);
    EXPECT_FLOAT_EQ(prism._currentWidth, 2 * width) << "both grips held: the line follows the player's scale";

    // Turning to the head is left to the GPU: the line is one object whose
    // renderer draws the prism and both caps from its transform, and a head
    // move changes nothing in it.
    const eng::GameObject& line = prism.Owner();
    EXPECT_TRUE(line.Children().empty());
    ASSERT_NE(line.Get<eng::PrismLineRenderer>(), nullptr);
    EXPECT_NE(line.Get<eng::Collider>(), nullptr) << "the touch volume is on the line itself";
    const glm::mat4 before = line.LocalToWorld();
    s.t.xr->SetPose(XrNode::Head, {{0.4f, 1.7f, -0.2f}, {1, 0, 0, 0}});
    s.t.Frame();
    EXPECT_EQ(line.LocalToWorld(), before);
}

TEST(ConnectionHandler, AStreakThroughVerticesDrawsAChain) {
    Scene s(eng::MakeClosedMesh(200, 2));
    // A path of four vertices along model edges.
    std::vector<int> path{0};
    // Takes the first neighbour not yet on the path and never backs up. It ends only at four
    // vertices, so the mesh must offer an unvisited neighbour at each step.
    while (path.size() < 4)
        for (int n : s.state->Vertexes[std::size_t(path.back())]->VertexConnections)
            if (std::find(path.begin(), path.end(), n) == path.end()) {
                path.push_back(n);
                break;
            }
    s.Move(s.At(path[0]));
    s.Button(XrButton::Trigger, true);
    int streak = 0;
    // Passes through the two middle vertices with the trigger held; the last vertex is kept for
    // the release.
    for (std::size_t i = 1; i < 3; ++i) {
        s.Away();
        s.Move(s.At(path[i]));
        s.Away();
        // Read before the release, which sets the streak back to 0. Two vertices passed give 2,
        // and the release at the fourth vertex draws the third line.
        streak = s.right->_multiSelectStreak;
    }
    EXPECT_EQ(streak, 2);
    s.Move(s.At(path[3]));
    s.Button(XrButton::Trigger, false);
    for (std::size_t i = 0; i + 1 < path.size(); ++i) EXPECT_TRUE(s.Joined(path[i], path[i + 1])) << i;
    EXPECT_EQ(s.right->_multiSelectStreak, 0);
}

// The first press touches nothing and still raises the count to 1, without a warning pulse. The
// second delete removes a real line, raising the count to 2 and giving the warning.
TEST(ConnectionHandler, DeletesCountEvenWhenNothingGoes) {
    Scene s(eng::MakeCube());
    s.Button(XrButton::Trigger, true); // in empty space: a delete of touched lines
    s.Button(XrButton::Trigger, false);
    EXPECT_EQ(s.data->NumberOfLineDeletes, 1);
    EXPECT_EQ(s.Impulses(0.9f, 0.01f), 0) << "nothing deleted, no warning";

    const int a = 0, b = s.state->Vertexes[0]->VertexConnections[0];
    s.Move(s.At(a));
    s.Button(XrButton::Trigger, true);
    s.Away();
    s.Move(s.At(b));
    s.Button(XrButton::Trigger, false);
    ASSERT_TRUE(s.Joined(a, b));
    s.Button(XrButton::Primary, true); // still touching b: delete its lines
    s.Button(XrButton::Primary, false);
    EXPECT_FALSE(s.Joined(a, b));
    EXPECT_EQ(s.data->NumberOfLineDeletes, 2);
    // The warning's second pulse comes after a delay, so time has to pass before both can be
    // counted.
    s.t.Seconds(0.2);
    EXPECT_EQ(s.Impulses(0.9f, 0.01f), 1);
    EXPECT_EQ(s.Impulses(1.0f, 0.01f), 1) << "the warning's second pulse";
}

// In a single triangle each vertex has two edges. Drawing 0-1 and 1-2 uses up both of vertex 1's,
// while the undrawn 2-0 keeps the face open, so the vertex is full without being closed off.
TEST(ConnectionHandler, PressingOnAFullVertexDoesNotStartALine) {
    eng::Mesh m;
    m.positions = {{-0.1f, 0, 0}, {0.1f, 0, 0}, {0, 0.15f, 0}};
    m.indices = {0, 1, 2};
    Scene s(std::move(m));
    s.Move(s.At(0));
    s.Button(XrButton::Trigger, true);
    s.Away();
    s.Move(s.At(1));
    s.Button(XrButton::Trigger, false);
    s.Move(s.At(1));
    s.Button(XrButton::Trigger, true);
    s.Away();
    s.Move(s.At(2));
    s.Button(XrButton::Trigger, false);
    // Vertex 1 now has both its lines: its counter is 0, its face still open.
    ASSERT_EQ(s.state->Vertexes[1]->NumberIndicator(), 0);
    ASSERT_FALSE(s.state->Vertexes[1]->IsVertexClosedOff());
    s.Away();
    // Drawing the two lines gave starting pulses of its own; they must go, or the check for none
    // below would fail.
    s.t.xr->ClearImpulses();
    s.Move(s.At(1));
    EXPECT_GE(s.Impulses(0.4f, 0.005f), 1) << "touched (its lines, which reach its centre, too)";
    s.Button(XrButton::Trigger, true);
    EXPECT_EQ(s.Impulses(0.8f, 0.01f), 0) << "no line starts from a full vertex";
    EXPECT_FALSE(s.right->_lineRend->visible);
    EXPECT_FALSE(s.right->_inVertex);
}

TEST(ConnectionHandler, OfTwoVerticesInReachTheNearerIsTouchedWhicheverCameFirst) {
    // Vertex 3 shares no edge with vertex 2 and sits 7 mm from it.
    eng::Mesh m;
    // Two separate triangles, so 2 and 3 are close together but belong to different faces.
    m.positions = {{0, 0, 0}, {0.1f, 0, 0}, {0.05f, 0.08f, 0}, {0.057f, 0.08f, 0}, {0.16f, 0.1f, 0}, {0.11f, 0.18f, 0}};
    m.indices = {0, 1, 2, 3, 4, 5};
    Scene s(std::move(m));
    const glm::vec3 a = s.At(2), b = s.At(3);
    struct Case {
        float along; // from vertex 2 to vertex 3
        std::size_t inReach;
        int touched;
    };
    // Vertices enter in id order within a step: 2 before 3.
    const Case cases[] = {{0.0f, 1, 2}, {1.0f, 1, 3}, {0.4f, 2, 2}, {0.6f, 2, 3}};
    for (const Case& c : cases) {
        s.Move(glm::mix(a, b, c.along));
        EXPECT_EQ(s.right->_listOfVerticesInColider.size(), c.inReach) << c.along;
        Mesh_VertexData* touched = s.right->_vertexInCollider.get();
        // No vertex reads as -1, so a missed touch fails as a mismatch and does not dereference
        // null.
        EXPECT_EQ(touched ? touched->VertexID : -1, c.touched) << c.along;
        s.Away();
        EXPECT_TRUE(s.right->_listOfVerticesInColider.empty());
    }
    // Moving on from the nearer to the other: once the nearer is out of
    // reach, the other is touched without leaving and coming back.
    s.Move(glm::mix(a, b, 0.4f));
    s.Move(b);
    ASSERT_NE(s.right->_vertexInCollider.get(), nullptr);
    EXPECT_EQ(s.right->_vertexInCollider->VertexID, 3);
    s.Away();
    // A line drawn from between them starts at the nearer, and leaving the
    // other one on the way draws nothing to it.
    s.Move(glm::mix(a, b, 0.6f));
    s.Button(XrButton::Trigger, true);
    s.Away();
    s.Move(s.At(4));
    s.Button(XrButton::Trigger, false);
    EXPECT_TRUE(s.Joined(3, 4));
    // Checks both lists, because a stray line to vertex 2 could have been stored as a false
    // connection.
    EXPECT_TRUE(s.state->Vertexes[2]->FalseConnections.empty());
    EXPECT_TRUE(s.state->Vertexes[2]->TrueConnections.empty());
    EXPECT_EQ(s.state->Lines.Count(), 1u);
}

// Both hands delete in one frame: the left on a vertex or a line, the right
// on a line the left's delete takes too. The line goes once, its triangle
// drops one level, and drawing its missing edges again closes the face.
TEST(ConnectionHandler, TwoHandsDeletingOneLineInOneFrameLeaveTheFaceClosable) {
    struct Case {
        const char* name;
        float leftAlong; // along the line from vertex 0 to vertex 1; 0 is on vertex 0
        float rightAlong;
    };
    // Vertices 0 and 1 are 0.2 apart, so 0.35 and 0.65 put the hands 0.07 and 0.13 along the line,
    // each clear of the end vertices.
    const Case cases[] = {{"left on its vertex, right on the line", 0.0f, 0.5f},
                          {"both hands on the line", 0.35f, 0.65f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        eng::Mesh m;
        m.positions = {{-0.1f, 0, 0}, {0.1f, 0, 0}, {0, 0.15f, 0}};
        m.indices = {0, 1, 2};
        Scene s(std::move(m));
        Mesh_ControllerConnectionHandler* left = nullptr;
        for (auto* h : s.t.world.FindObjectsOfType<Mesh_ControllerConnectionHandler>())
            if (h->_hand == XrNode::LeftHand) left = h;
        ASSERT_NE(left, nullptr);
        // Draws with the right hand, starting and ending away from the model so that one line's
        // touches do not run into the next.
        auto draw = [&s](int a, int b) {
            s.Away();
            s.Move(s.At(a));
            s.Button(XrButton::Trigger, true);
            s.Away();
            s.Move(s.At(b));
            s.Button(XrButton::Trigger, false);
            s.Away();
        };
        draw(0, 1);
        draw(1, 2);
        // Two of the three edges are drawn, which puts the triangle at the second level.
        ASSERT_EQ(s.state->SecondLevelTriangles.Count(), 1u);

        const glm::vec3 a = s.At(0), b = s.At(1);
        // Only sets the left pose; the frames run by the Move after it carry both hands into
        // place.
        s.t.xr->SetPose(XrNode::LeftHand, {glm::mix(a, b, c.leftAlong), {1, 0, 0, 0}});
        s.Move(glm::mix(a, b, c.rightAlong));
        // These checks keep the case honest: if the right hand touched a vertex, or the left
        // touched nothing, the two deletes would not meet on the same line.
        ASSERT_EQ(s.right->_vertexInCollider.get(), nullptr) << "the right hand touches the line only";
        ASSERT_FALSE(s.right->_listOfLinesInCollider.empty());
        ASSERT_FALSE(left->_listOfLinesInCollider.empty() && !left->_vertexInCollider);
        // Both buttons are set before a single Frame, so the two presses arrive together. Button()
        // would run frames in between and delete one after the other.
        s.t.xr->SetButton(XrNode::LeftHand, XrButton::Primary, true);
        s.t.xr->SetButton(XrNode::RightHand, XrButton::Primary, true);
        s.t.Frame();
        s.t.xr->SetButton(XrNode::LeftHand, XrButton::Primary, false);
        s.t.xr->SetButton(XrNode::RightHand, XrButton::Primary, false);
        // Parks the left hand on its own side, where it cannot touch the lines drawn next.
        s.t.xr->SetPose(XrNode::LeftHand, {{-0.35f, 1.25f, 0.0f}, {1, 0, 0, 0}});
        s.Away();
        s.t.Seconds(0.5);

        EXPECT_FALSE(s.Joined(0, 1));
        EXPECT_TRUE(s.Joined(1, 2));
        EXPECT_EQ(s.state->Lines.Count(), 1u);
        // Losing 0-1 leaves only 1-2, so the triangle goes from the second level to the first.
        // Counting the delete twice would have dropped it further.
        EXPECT_EQ(s.state->FirstLevelTriangles.Count(), 1u) << "one edge still drawn";
        EXPECT_EQ(s.state->SecondLevelTriangles.Count(), 0u);

        draw(0, 1);
        // Edge 2-0 was never drawn before, so with 0-1 restored all three edges are present.
        draw(2, 0);
        EXPECT_EQ(s.state->CompleteTriangles.Count(), s.state->Triangles->size()) << "the face closes";
        EXPECT_TRUE(s.state->Vertexes[0]->IsVertexClosedOff()) << "the puzzle is finished";
    }
}

} // namespace
