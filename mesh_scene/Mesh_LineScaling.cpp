/*
 * Resizes the registered lines that are still alive, in frames where both hand inputs are held.
 */
#include "mesh_scene/Mesh_LineScaling.h"

namespace Vorn::MeshScene {

void Mesh_LineScaling::OnUpdate() {
    if (!_input || !_input->HandL || !_input->HandR) return;
    for (const auto& l : m_lines.Members())
        if (Mesh_Line* line = l.get()) line->ResizeLine();
}

} // namespace Vorn::MeshScene
