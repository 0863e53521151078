/*
 * Works on the line list in the shared mesh state; a reset destroys each live line's whole object
 * first and only then empties the list.
 */
#include "mesh_scene/Mesh_LineReseter.h"

#include "engine/scene/World.h"
#include "mesh_scene/Mesh_Line.h"
#include "mesh_scene/SO_MeshState.h"

namespace Vorn::MeshScene {

void Mesh_LineReseter::OnStart() {
    if (_meshState) _meshState->Lines.Clear();
}

void Mesh_LineReseter::OnPuzzleReset() {
    if (!_meshState) return;
    for (const auto& l : _meshState->Lines.ToVector())
        if (Mesh_Line* line = l.get()) eng::Destroy(line->Owner());
    _meshState->Lines.Clear();
}

} // namespace Vorn::MeshScene
