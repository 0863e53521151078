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

void Mesh_ResizeLineRenderer::OnCreate() {
    if (!_lineRend) _lineRend = Owner().Get<eng::LineRenderer>();
}

void Mesh_ResizeLineRenderer::OnUpdate() {
    if (_input && _input->HandL && _input->HandR) Resize();
}

void Mesh_ResizeLineRenderer::Resize() {
    eng::LineRenderer* line = _lineRend.get();
    if (!line) return;
    const float width =
        (_lineWidth ? _lineWidth->RuntimeValue : 0.01f) * (_playerScale ? _playerScale->RuntimeValue : 1.0f);
    line->startWidth = width;
    line->endWidth = width;
}

} // namespace Vorn::MeshScene
