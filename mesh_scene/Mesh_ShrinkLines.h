#pragma once
// Once the puzzle is complete: shrinks every line away over
// `_shrinkLinesTime`, then destroys every line and vertex. Answers the
// puzzle's complete and reset events.
#include "engine/scene/Component.h"

namespace Vorn::MeshScene {

class SO_MeshState;

class Mesh_ShrinkLines final : public eng::Component {
public:
    SO_MeshState* _meshState = nullptr;
    float _shrinkLinesTime = 3.0f;

    void OnPuzzleComplete();
    // A puzzle reset rebuilds everything; a shrink still running would
    // destroy the new puzzle's lines and vertices, so the reset stops it.
    void OnPuzzleReset();

private:
    eng::Routine Shrink();
    eng::RoutineHandle m_running;
};

} // namespace Vorn::MeshScene
