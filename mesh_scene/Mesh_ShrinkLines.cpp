#include "mesh_scene/Mesh_ShrinkLines.h"

#include "engine/scene/World.h"
#include "mesh_scene/Mesh_Line.h"
#include "mesh_scene/Mesh_PrismRenderer.h"
#include "mesh_scene/Mesh_VertexData.h"
#include "mesh_scene/SO_MeshState.h"

#include <algorithm>

namespace Vorn::MeshScene {

void Mesh_ShrinkLines::OnPuzzleComplete() {
    StopRoutine(m_running);
    m_running = StartRoutine(Shrink());
}

void Mesh_ShrinkLines::OnPuzzleReset() { StopRoutine(m_running); }

eng::Routine Mesh_ShrinkLines::Shrink() {
    // A fresh group each time: lines of an earlier shrink keep theirs.
    m_group = std::make_shared<eng::ShrinkGroup>();
    if (_meshState)
        for (const auto& l : _meshState->Lines.ToVector())
            if (Mesh_Line* line = l.get())
                if (Mesh_PrismRenderer* prism = line->_prismRenderer.get()) prism->JoinShrinkGroup(m_group);
    float elapsed = 0;
    while (elapsed <= _shrinkLinesTime) {
        elapsed += GetWorld().GetClock().DeltaTime();
        const float t = _shrinkLinesTime > 0 ? elapsed / _shrinkLinesTime : 1.0f;
        m_group->factor = std::clamp(1.0f - t * t, 0.0f, 1.0f);
        co_await eng::NextFrame();
    }
    if (!_meshState) co_return;
    for (const auto& l : _meshState->Lines.ToVector())
        if (Mesh_Line* line = l.get()) eng::Destroy(line->Owner());
    _meshState->Lines.Clear();
    for (const auto& v : _meshState->Vertexes)
        if (Mesh_VertexData* vertex = v.get()) eng::Destroy(vertex->Owner());
    _meshState->Vertexes.clear();
}

} // namespace Vorn::MeshScene
