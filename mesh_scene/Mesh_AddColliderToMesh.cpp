/*
 * Builds a convex hull from the chosen object's mesh positions and adds it to the model object as
 * a trigger. The stored reference to the collider blocks a second one.
 */
#include "mesh_scene/Mesh_AddColliderToMesh.h"

#include "menu/SO_SceneObject.h"
#include "menu/SO_SceneStarter.h"

namespace Vorn::MeshScene {

void Mesh_AddColliderToMesh::AddColliderToPortal() {
    eng::GameObject* model = _meshManager.get();
    const Menu::SO_SceneObject* object = _sceneStarter ? _sceneStarter->SceneObject : nullptr;
    if (m_added || !model || !object || !object->MeshObject) return;
    eng::ShapeDesc shape;
    shape.type = eng::ShapeType::ConvexHull;
    shape.points = object->MeshObject->positions;
    m_added = model->Add<eng::Collider>(std::move(shape), true);
}

} // namespace Vorn::MeshScene
