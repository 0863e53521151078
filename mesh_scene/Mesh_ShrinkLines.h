#pragma once
// Once the puzzle is complete: shrinks every line away over
// `_shrinkLinesTime`, then destroys every line and vertex. Answers the
// puzzle's complete and reset events. On a large model the joining and the
// destroying are spread over a few frames each.
//
// The lines join one eng::ShrinkGroup when the shrink starts (their touch
// volumes go then); each frame after that sets only the group's factor,
// 1 - t^2 of the elapsed share t, which the GPU applies to every line.
#include "engine/render/MeshRenderer.h"
#include "engine/scene/Component.h"

#include <memory>

namespace Vorn::MeshScene {

class SO_MeshState;

class Mesh_ShrinkLines final : public eng::Component {
public:
    SO_MeshState* _meshState = nullptr;
    float _shrinkLinesTime = 3.0f;
    // How much of a large model's work one frame takes on: joining lines to
    // the shrink, then destroying lines and vertices (a frame's share of the
    // whole model would stall the headset).
    static constexpr std::size_t kJoinPerFrame = 500;
    static constexpr std::size_t kJoinFrames = 20;
    static constexpr std::size_t kDestroyLinesPerFrame = 500;
    static constexpr std::size_t kDestroyVerticesPerFrame = 1000;

    void OnPuzzleComplete();
    // A puzzle reset rebuilds everything; a shrink still running would
    // destroy the new puzzle's lines and vertices, so the reset stops it.
    void OnPuzzleReset();
    // The factor the lines are drawn at; 1 when no shrink has started.
    float Factor() const { return m_group ? m_group->factor : 1.0f; }

private:
    eng::Routine Shrink();
    eng::RoutineHandle m_running;
    std::shared_ptr<eng::ShrinkGroup> m_group;
};

} // namespace Vorn::MeshScene
