/*
 * Turns the chosen mesh into puzzle state. Start and reset both reset the shared state and then
 * run Initialise, which picks the mesh, clones one vertex object per position and hands over the
 * triangles. Connections are assigned last, once vertices and triangles are both in the state.
 */
#include "mesh_scene/Mesh_MeshInitializer.h"

#include "engine/base/Log.h"
#include "engine/scene/World.h"
#include "menu/SO_SceneObject.h"
#include "menu/SO_SceneStarter.h"
#include "menu/SO_TutorialSettings.h"
#include "mesh_scene/Mesh_VertexData.h"
#include "mesh_scene/SO_MeshState.h"

#include <string>

namespace Vorn::MeshScene {

void Mesh_MeshInitializer::OnCreate() {
    if (!meshFilter) meshFilter = Owner().Get<eng::MeshFilter>();
}

void Mesh_MeshInitializer::OnStart() {
    // Only a scene start goes back to step 0; a puzzle reset keeps the step, so Initialise then
    // builds the shape for the step reached.
    if (_tutorialSettings) _tutorialSettings->CurrentTutorialStep = 0;
    if (_meshState) _meshState->ResetState();
    Initialise();
}

void Mesh_MeshInitializer::Initialise() {
    if (!_meshState) return;
    // Cleared first so that a failed choice ends in the error below instead of building the
    // previous model again.
    MainMesh = nullptr;
    if (_sceneStarter && _sceneStarter->IsTutorial) {
        if (_tutorialSettings) MainMesh = _tutorialSettings->GetMeshFromTutorialStep();
    } else if (_sceneStarter && _sceneStarter->SceneObject) {
        MainMesh = _sceneStarter->SceneObject->MeshObject;
    }
    if (!MainMesh) {
        eng::Log::Error("No model to build the puzzle from");
        return;
    }
    localVertexList = MainMesh->positions;
    localTriangleList.assign(MainMesh->indices.begin(), MainMesh->indices.end());

    eng::GameObject* templ = _vertexTemplate.get();
    if (!templ) {
        eng::Log::Error("The puzzle has no vertex template");
        return;
    }
    eng::World& world = GetWorld();
    _meshState->Vertexes.reserve(localVertexList.size());
    for (std::size_t i = 0; i < localVertexList.size(); ++i) {
        eng::GameObject& vertex = world.Clone(*templ, &Owner());
        vertex.SetName("vertex " + std::to_string(i));
        vertex.SetLocalPosition(localVertexList[i]);
        Mesh_VertexData* data = vertex.Get<Mesh_VertexData>();
        // The template must carry a Mesh_VertexData: a vertex sits in the list at its own id only
        // if no clone before it was skipped here.
        if (!data) continue;
        data->VertexID = static_cast<int>(i);
        _meshState->Vertexes.emplace_back(data);
    }
    _meshState->SetTriangles(GetTriangleList::GetTriangles(localTriangleList));
    _meshState->AssignConnectionsToAllVertexes();
}

void Mesh_MeshInitializer::OnResetPuzzle() {
    if (eng::MeshFilter* filter = meshFilter.get())
        if (filter->mesh) filter->mesh->Clear();
    if (_meshState) {
        // The old vertex objects are reached through this list, so they are destroyed before the
        // state is reset.
        for (const auto& v : _meshState->Vertexes)
            if (Mesh_VertexData* vertex = v.get()) eng::Destroy(vertex->Owner());
        _meshState->ResetState();
    }
    Initialise();
}

} // namespace Vorn::MeshScene
