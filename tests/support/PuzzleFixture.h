/*
 * Builds a small playable puzzle in code, without loading authored assets. The constructor wires
 * the templates, the model and the event listener to one shared SO_MeshState, then steps frames
 * until that state reports the puzzle as set up. Tests then read vertices and labels by id and
 * draw lines by cloning the line template. The wiring has to be complete before the first frame,
 * because that frame starts the initializer.
 */
#pragma once
// A puzzle scene for tests: a model object that builds the puzzle of a given
// mesh, minimal vertex and line templates with the scene's line helpers, the
// face mesh, and the events.
#include "blackboard/CallOn.h"
#include "blackboard/GameEventListener.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/TextMesh.h"
#include "engine/scene/Collider.h"
#include "menu/SO_SceneObject.h"
#include "menu/SO_SceneStarter.h"
#include "menu/SO_TutorialSettings.h"
#include "mesh_scene/Mesh_FaceUpdator.h"
#include "mesh_scene/Mesh_Line.h"
#include "mesh_scene/Mesh_LineScaling.h"
#include "mesh_scene/Mesh_MeshInitializer.h"
#include "mesh_scene/Mesh_PrismFacing.h"
#include "mesh_scene/Mesh_PrismRenderer.h"
#include "mesh_scene/Mesh_VertexData.h"
#include "mesh_scene/SO_MeshState.h"
#include "tests/support/TestWorld.h"

namespace testing_support {

using namespace Vorn::MeshScene;

// The listener's response captures `this`, so a fixture must stay at the address where it was
// constructed.
struct PuzzleFixture {
    eng::AssetDatabase assets; // outlives the world
    TestWorld t;
    SO_MeshState& state = assets.Create<SO_MeshState>("MeshState");
    GameEvent& updateFace = assets.Create<GameEvent>("updateFace");
    Vorn::Menu::SO_SceneStarter& starter = assets.Create<Vorn::Menu::SO_SceneStarter>("SceneStarter");
    Vorn::Menu::SO_SceneObject& object = assets.Create<Vorn::Menu::SO_SceneObject>("object");
    Vorn::Menu::SO_TutorialSettings& tutorial = assets.Create<Vorn::Menu::SO_TutorialSettings>("TutorialSettings");
    eng::Scene& scene = t.NewScene("Main");
    eng::GameObject* model = nullptr;
    Mesh_MeshInitializer* initializer = nullptr;
    Mesh_FaceUpdator* faces = nullptr;
    Mesh_LineScaling* lineScaling = nullptr;
    // Counting starts with the listener, so events raised during set-up are included; compare
    // against an earlier reading to count one action's updates.
    int faceUpdates = 0;
    int setUpFrames = 0;                // frames after the first until every vertex was made
    std::size_t firstFrameVertices = 0; // vertices made in the first frame

    explicit PuzzleFixture(eng::Mesh mesh) {
        // The initializer is given no mesh directly: it gets the starter, which points to this
        // object, which holds the mesh.
        object.MeshObject = std::make_shared<eng::Mesh>(std::move(mesh));
        starter.SceneObject = &object;
        model = &scene.CreateObject("Model");
        // The model's own filter starts with an empty mesh, separate from the one the puzzle is
        // built from.
        model->Add<eng::MeshFilter>(std::make_shared<eng::Mesh>());
        faces = &model->Add<Mesh_FaceUpdator>();
        faces->_meshState = &state;

        eng::GameObject& vertexTemplate = scene.CreateTemplate("vertex");
        vertexTemplate.SetTag("Vertex");
        eng::Collider::AddSphere(vertexTemplate, 0.01f);
        auto& sphere = vertexTemplate.AddChild("sphere");
        sphere.SetLocalScale(glm::vec3(0.02f));
        auto& label = vertexTemplate.AddChild("label");
        label.Add<eng::TextMesh>();
        // The vertex data refers to the template's own sphere and label children, so both are made
        // first.
        auto& v = vertexTemplate.Add<Mesh_VertexData>();
        v._sphereObject = sphere;
        v._textObject = label;
        v._meshState = &state;

        eng::GameObject& lineTemplate = scene.CreateTemplate("line");
        auto& line = lineTemplate.Add<Mesh_Line>();
        auto& prism = lineTemplate.Add<Mesh_PrismRenderer>();
        line._meshState = &state;
        line._updateFace = &updateFace;
        line._prismRenderer = prism;
        lineScaling = &scene.CreateObject("Line scaling").Add<Mesh_LineScaling>();
        line._lineScaling = *lineScaling;
        // Connect() clones this template, so the line's references must be set on it beforehand.
        state.LineTemplate = lineTemplate;

        scene.CreateObject("listener").Add<GameEventListener>([&](GameEventListener& l) {
            l.Event = &updateFace;
            // Each event is counted first and then passed on to the face mesh. `faces` is
            // dereferenced here, so the component must already exist.
            l.Response = {[this] { ++faceUpdates; }, CallOn<&Mesh_FaceUpdator::OnFaceUpdate>(*faces)};
        });

        initializer = &model->Add<Mesh_MeshInitializer>();
        initializer->_sceneStarter = &starter;
        initializer->_tutorialSettings = &tutorial;
        initializer->_meshState = &state;
        initializer->_vertexTemplate = vertexTemplate;
        t.Frame(); // the set-up builds the puzzle as it starts
        // A large model's vertices are made over a few more frames.
        firstFrameVertices = state.Vertexes.size();
        // A puzzle finished in the first frame leaves setUpFrames at 0. The limit stops a set-up
        // that never completes from hanging the test; the constructor then returns normally with
        // setUpFrames at 1000 and PuzzleSetUp still false.
        for (; setUpFrames < 1000 && !state.PuzzleSetUp; ++setUpFrames) t.Frame();
    }

    // The id is used as an index without a range check, so it must be from 0 to one less than the
    // number of vertices made.
    Mesh_VertexData& V(int id) { return *state.Vertexes[static_cast<std::size_t>(id)]; }

    // Draws a line as the connection handler does; false when refused.
    bool Connect(int a, int b) {
        eng::GameObject& clone = t.world.Clone(*state.LineTemplate, model);
        Mesh_Line* line = clone.Get<Mesh_Line>();
        // Both ends are set before MakeConnection, which takes no vertices as arguments.
        line->InVertex = V(a);
        line->OutVertex = V(b);
        if (line->MakeConnection(nullptr)) return true;
        // A refused line is destroyed so that its clone does not stay under the model; an accepted
        // one remains there.
        eng::Destroy(clone);
        return false;
    }

    std::string Label(int id) {
        // The text mesh reference may be null, and such a vertex reads as having an empty label.
        eng::TextMesh* text = V(id)._textMesh.get();
        return text ? text->text : "";
    }
};

} // namespace testing_support
