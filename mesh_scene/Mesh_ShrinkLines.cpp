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
    std::vector<eng::Ref<Mesh_Line>> joining;
    if (_meshState) joining = _meshState->Lines.ToVector();
    std::size_t joined = 0;
    // At least a share a frame, so that even the largest model has joined
    // within kJoinFrames, while its factor is still close to 1.
    const std::size_t perFrame = std::max(kJoinPerFrame, joining.size() / kJoinFrames + 1);
    float elapsed = 0;
    while (elapsed <= _shrinkLinesTime) {
        // A large model's lines join over the first frames, while the
        // factor is still within about half a percent of 1: one frame
        // joining them all would stall the headset.
        for (const std::size_t end = std::min(joining.size(), joined + perFrame); joined < end; ++joined)
            if (Mesh_Line* line = joining[joined].get())
                if (Mesh_PrismRenderer* prism = line->_prismRenderer.get()) prism->JoinShrinkGroup(m_group);
        elapsed += GetWorld().GetClock().DeltaTime();
        const float t = _shrinkLinesTime > 0 ? elapsed / _shrinkLinesTime : 1.0f;
        m_group->factor = std::clamp(1.0f - t * t, 0.0f, 1.0f);
        co_await eng::NextFrame();
    }
    joining.clear();
    if (!_meshState) co_return;
    // Taken down a share a frame for the same reason, lines first: a line
    // never outlives its ends. Both lists are empty once the last vertex
    // is destroyed, not before.
    const std::vector<eng::Ref<Mesh_Line>> lines = _meshState->Lines.ToVector();
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (Mesh_Line* line = lines[i].get()) {
            _meshState->Lines.Remove(*line);
            eng::Destroy(line->Owner());
        }
        if ((i + 1) % kDestroyLinesPerFrame == 0 && i + 1 < lines.size()) co_await eng::NextFrame();
    }
    // Whatever went some other way leaves no member to remove.
    _meshState->Lines.Clear();
    while (!_meshState->Vertexes.empty()) {
        // From the back: a vertex's id stays its place in the list.
        for (std::size_t n = 0; n < kDestroyVerticesPerFrame && !_meshState->Vertexes.empty(); ++n) {
            if (Mesh_VertexData* vertex = _meshState->Vertexes.back().get()) eng::Destroy(vertex->Owner());
            _meshState->Vertexes.pop_back();
        }
        if (!_meshState->Vertexes.empty()) co_await eng::NextFrame();
    }
}

} // namespace Vorn::MeshScene
