/*
 * Writes the player's scale onto the owner of every live vertex as an absolute value, so repeating
 * it each frame does not accumulate; without a scale variable it writes 1.
 */
#include "mesh_scene/Mesh_VertexResizer.h"

#include "mesh_scene/Mesh_VertexData.h"
#include "mesh_scene/SO_MeshState.h"

namespace Vorn::MeshScene {

void Mesh_VertexResizer::ResizeVertices() {
    if (!_meshState) return;
    const float scale = _playerScale ? _playerScale->RuntimeValue : 1.0f;
    for (const auto& v : _meshState->Vertexes)
        if (Mesh_VertexData* vertex = v.get()) vertex->Owner().SetLocalScale(glm::vec3(scale));
}

void Mesh_VertexResizer::OnUpdate() {
    if (_input && _input->IsBoth()) ResizeVertices();
}

} // namespace Vorn::MeshScene
