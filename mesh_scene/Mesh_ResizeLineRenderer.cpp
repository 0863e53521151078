/*
 * Multiplies line width by player scale and gives the result to both ends of the line renderer.
 */
#include "mesh_scene/Mesh_ResizeLineRenderer.h"

#include "engine/scene/GameObject.h"

namespace Vorn::MeshScene {

void Mesh_ResizeLineRenderer::OnCreate() {
    if (!_lineRend) _lineRend = Owner().Get<eng::LineRenderer>();
}

void Mesh_ResizeLineRenderer::OnUpdate() {
    if (_input && _input->HandL && _input->HandR) Resize();
}

void Mesh_ResizeLineRenderer::Resize() {
    eng::LineRenderer* line = _lineRend.get();
    if (!line) return;
    // Without its variable, the width falls back to 0.01 and the scale to 1; 0.02 at scale 3 gives
    // 0.06.
    const float width =
        (_lineWidth ? _lineWidth->RuntimeValue : 0.01f) * (_playerScale ? _playerScale->RuntimeValue : 1.0f);
    line->startWidth = width;
    line->endWidth = width;
}

} // namespace Vorn::MeshScene
