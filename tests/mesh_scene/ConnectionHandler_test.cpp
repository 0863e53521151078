// The connection handler in the real puzzle scene, driven through the
// scripted controllers: moves and button presses only.
#include "analytics/SO_AllData.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/mesh/MeshGenerators.h"
#include "engine/render/LineRenderer.h"
#include "menu/SO_SceneObject.h"
#include "menu/SO_SceneStarter.h"
#include "mesh_scene/Mesh_ControllerConnectionHandler.h"
#include "mesh_scene/Mesh_VertexData.h"
#include "mesh_scene/SO_MeshState.h"
#include "scenes/MainScene.h"
#include "scenes/Scenes.h"
#include "tests/support/TestWorld.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using namespace Vorn::MeshScene;
using eng::XrButton;
using eng::XrNode;

struct Scene {
    eng::AssetDatabase assets;
    testing_support::TestWorld t;
    SO_MeshState* state = nullptr;
    Mesh_ControllerConnectionHandler* right = nullptr;
    Vorn::Analytics::SO_AllData* data = nullptr;

    explicit Scene(eng::Mesh mesh) {
        scenes::RegisterAssetTypes(assets);
        const char* dir = std::getenv("PELMORA_ASSETS");
        assets.LoadDirectory(dir ? dir : "assets");
        auto* starter = assets.Find<Vorn::Menu::SO_SceneStarter>("SceneStarter");
        if (!starter) starter = &assets.Create<Vorn::Menu::SO_SceneStarter>("SceneStarter");
        auto& object = assets.Create<Vorn::Menu::SO_SceneObject>("test object");
        object.MeshObject = std::make_shared<eng::Mesh>(std::move(mesh));
        starter->SceneObject = &object;
        starter->IsTutorial = false;
        state = assets.Find<SO_MeshState>("MeshState");
        data = assets.Find<Vorn::Analytics::SO_AllData>("AllData");
        t.world.RegisterScene("Main", [this](eng::Scene& s) { scenes::BuildMainScene(s, assets); });
        t.world.LoadScene("Main");
        t.Frame();
        for (auto* h : t.world.FindObjectsOfType<Mesh_ControllerConnectionHandler>())
            if (h->_hand == XrNode::RightHand) right = h;
        Away();
        t.Seconds(3.2); // every vertex has popped in
        t.xr->ClearImpulses();
    }
    glm::vec3 At(int v) { return state->Vertexes[std::size_t(v)]->Owner().Position(); }
    void Move(glm::vec3 p) {
        t.xr->SetPose(XrNode::RightHand, {p, {1, 0, 0, 0}});
        t.Frame(3);
    }
    void Away() { Move({0.35f, 1.25f, 0.0f}); }
    void Button(XrButton b, bool held) {
        t.xr->SetButton(XrNode::RightHand, b, held);
        t.Frame(3);
    }
    bool Joined(int a, int b) {
        const auto& l = state->Vertexes[std::size_t(a)]->TrueConnections;
        return std::find(l.begin(), l.end(), b) != l.end();
    }
    int Impulses(float amplitude, float duration) {
        int n = 0;
        for (const auto& i : t.xr->Impulses())
            n += i.node == XrNode::RightHand && i.amplitude == amplitude && i.duration == duration;
        return n;
    }
};

TEST(ConnectionHandler, DrawOneLineByReleasingOnAnotherVertex) {
    Scene s(eng::MakeCube());
    const int a = 0, b = s.state->Vertexes[0]->VertexConnections[0];
    s.Move(s.At(a));
    EXPECT_EQ(s.Impulses(0.4f, 0.005f), 1) << "touching a vertex";
    s.Button(XrButton::Trigger, true);
    EXPECT_EQ(s.Impulses(0.8f, 0.01f), 1) << "starting a line";
    EXPECT_TRUE(s.right->_lineRend->visible) << "the preview follows the hand";
    s.Away();
    s.Move(s.At(b));
    s.Button(XrButton::Trigger, false);
    EXPECT_TRUE(s.Joined(a, b));
    EXPECT_EQ(s.state->Lines.Count(), 1u);
    EXPECT_EQ(s.Impulses(0.7f, 0.005f), 1) << "a line made";
    EXPECT_FALSE(s.right->_lineRend->visible);
}

TEST(ConnectionHandler, AStreakThroughVerticesDrawsAChain) {
    Scene s(eng::MakeClosedMesh(200, 2));
    // A path of four vertices along model edges.
    std::vector<int> path{0};
    while (path.size() < 4)
        for (int n : s.state->Vertexes[std::size_t(path.back())]->VertexConnections)
            if (std::find(path.begin(), path.end(), n) == path.end()) {
                path.push_back(n);
                break;
            }
    s.Move(s.At(path[0]));
    s.Button(XrButton::Trigger, true);
    int streak = 0;
    for (std::size_t i = 1; i < 3; ++i) {
        s.Away();
        s.Move(s.At(path[i]));
        s.Away();
        streak = s.right->_multiSelectStreak;
    }
    EXPECT_EQ(streak, 2);
    s.Move(s.At(path[3]));
    s.Button(XrButton::Trigger, false);
    for (std::size_t i = 0; i + 1 < path.size(); ++i) EXPECT_TRUE(s.Joined(path[i], path[i + 1])) << i;
    EXPECT_EQ(s.right->_multiSelectStreak, 0);
}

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
    s.t.Seconds(0.2);
    EXPECT_EQ(s.Impulses(0.9f, 0.01f), 1);
    EXPECT_EQ(s.Impulses(1.0f, 0.01f), 1) << "the warning's second pulse";
}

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
    s.t.xr->ClearImpulses();
    s.Move(s.At(1));
    EXPECT_GE(s.Impulses(0.4f, 0.005f), 1) << "touched (its lines, which reach its centre, too)";
    s.Button(XrButton::Trigger, true);
    EXPECT_EQ(s.Impulses(0.8f, 0.01f), 0) << "no line starts from a full vertex";
    EXPECT_FALSE(s.right->_lineRend->visible);
    EXPECT_FALSE(s.right->_inVertex);
}

} // namespace
