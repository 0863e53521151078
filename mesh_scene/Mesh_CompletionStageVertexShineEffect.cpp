/*
 * Makes each vertex still alive in the puzzle state's list blink in one pass; without a state,
 * nothing happens.
 */
#include "mesh_scene/Mesh_CompletionStageVertexShineEffect.h"

#include "mesh_scene/Mesh_VertexData.h"
#include "mesh_scene/SO_MeshState.h"

namespace Vorn::MeshScene {

void Mesh_CompletionStageVertexShineEffect::OnHalfPointCompletion() {
    if (!_meshState) return;
    for (const auto& ref : _meshState->Vertexes)
        if (Mesh_VertexData* vertex = ref.get()) vertex->BlinkVertex();
}

} // namespace Vorn::MeshScene
