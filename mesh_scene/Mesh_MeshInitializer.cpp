/*
 * Picks the model, copies its positions and indices, gives the triangles to the puzzle state and
 * then clones the vertex objects in a routine that can span several frames. Start and reset both
 * clear the state and go through Initialise, so a puzzle is built the same way each time.
 */
#include "mesh_scene/Mesh_MeshInitializer.h"

#include "engine/base/Log.h"
#include "engine/scene/World.h"
#include "menu/SO_SceneObject.h"
#include "menu/SO_SceneStarter.h"
#include "menu/SO_TutorialSettings.h"
#include "mesh_scene/Mesh_VertexData.h"
#include "mesh_scene/SO_MeshState.h"

#include <algorithm>
#include <string>

namespace Vorn::MeshScene {

void Mesh_MeshInitializer::OnCreate() {
    if (!meshFilter) meshFilter = Owner().Get<eng::MeshFilter>();
}

void Mesh_MeshInitializer::OnStart() {
    if (_tutorialSettings) _tutorialSettings->CurrentTutorialStep = 0;
    if (_meshState) _meshState->ResetState();
    Initialise();
}

void Mesh_MeshInitializer::Initialise() {
    if (!_meshState) return;
    // Cleared first so that a failed choice below ends in the error instead of building the
    // previous model again. A tutorial run without settings also ends there, not at the scene
    // object.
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

    if (!_vertexTemplate) {
        eng::Log::Error("The puzzle has no vertex template");
        return;
    }
    _meshState->SetTriangles(GetTriangleList::GetTriangles(localTriangleList));
    _meshState->Vertexes.reserve(localVertexList.size());
    m_making = StartRoutine(MakeVertices());
}

eng::Routine Mesh_MeshInitializer::MakeVertices() {
    eng::World& world = GetWorld();
    if (localVertexList.size() > kVerticesPerFrame) co_await eng::NextFrame();
    for (std::size_t i = 0; i < localVertexList.size();) {
        // Fetched again for each batch, since the template can be destroyed while the routine
        // waits between frames.
        eng::GameObject* templ = _vertexTemplate.get();
        if (!templ) {
            eng::Log::Error("The puzzle's vertex template went before its vertices were made");
            co_return;
        }
        // `end` is fixed when the batch begins, while `i` carries on across batches: 1200 vertices
        // are made as 0 to 499, 500 to 999 and 1000 to 1199.
        for (const std::size_t end = std::min(localVertexList.size(), i + kVerticesPerFrame); i < end; ++i) {
            eng::GameObject& vertex = world.Clone(*templ, &Owner());
            vertex.SetName("vertex " + std::to_string(i));
            vertex.SetLocalPosition(localVertexList[i]);
            Mesh_VertexData* data = vertex.Get<Mesh_VertexData>();
            // A template with no vertex data still keeps every later id at
            // its place in the list.
            _meshState->Vertexes.emplace_back(data);
            if (!data) continue;
            data->VertexID = static_cast<int>(i);
            _meshState->AssignConnections(*data);
        }
        if (i < localVertexList.size()) co_await eng::NextFrame();
    }
    _meshState->PuzzleSetUp = true;
}

void Mesh_MeshInitializer::OnResetPuzzle() {
    // Must come first: a routine still under way would go on adding the old build's vertices to
    // the new one's list.
    StopRoutine(m_making);
    if (eng::MeshFilter* filter = meshFilter.get())
        if (filter->mesh) filter->mesh->Clear();
    if (_meshState) {
        // Done before the state is reset, because the list being walked belongs to that state.
        for (const auto& v : _meshState->Vertexes)
            if (Mesh_VertexData* vertex = v.get()) eng::Destroy(vertex->Owner());
        _meshState->ResetState();
    }
    Initialise();
}

} // namespace Vorn::MeshScene
