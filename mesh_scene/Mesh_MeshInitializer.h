#pragma once
// On the puzzle's model object: builds the puzzle when the puzzle scene
// starts and again at every puzzle reset. One vertex object per mesh vertex
// (id = mesh index, placed at the mesh position in the model's space), the
// mesh's triangles as the puzzle's triangles, every vertex told its
// neighbours.
//
// The triangles are set at once; the vertices are made kVerticesPerFrame a
// frame, each told its neighbours as it is made, so a large model's set-up
// never stalls a frame. A model of at most kVerticesPerFrame vertices is
// made whole within the start; a larger one from the next frame on, which
// leaves the start's frame to the scene and the triangles. SO_MeshState::PuzzleSetUp turns true
// once the last vertex is made; until then Vertexes holds the first ones in
// id order and Vertex(id) of a later one is null.
#include "engine/mesh/Mesh.h"
#include "engine/render/MeshFilter.h"
#include "engine/scene/Component.h"
#include "engine/scene/GameObject.h"

#include <glm/vec3.hpp>

#include <vector>

namespace Vorn::Menu {
class SO_SceneStarter;
class SO_TutorialSettings;
} // namespace Vorn::Menu

namespace Vorn::MeshScene {

class SO_MeshState;

class Mesh_MeshInitializer final : public eng::Component {
public:
    Vorn::Menu::SO_SceneStarter* _sceneStarter = nullptr;
    Vorn::Menu::SO_TutorialSettings* _tutorialSettings = nullptr;
    SO_MeshState* _meshState = nullptr;
    eng::Ref<eng::GameObject> _vertexTemplate;
    eng::Ref<eng::MeshFilter> meshFilter;
    eng::MeshPtr MainMesh;
    std::vector<glm::vec3> localVertexList;
    std::vector<int> localTriangleList;

    static constexpr std::size_t kVerticesPerFrame = 500;

    void OnResetPuzzle();

    void OnCreate() override;
    void OnStart() override;

private:
    void Initialise();
    eng::Routine MakeVertices();
    eng::RoutineHandle m_making;
};

} // namespace Vorn::MeshScene
