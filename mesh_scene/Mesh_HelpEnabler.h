#pragma once
// Unlocks the hint when the player has gone _timeToShowHelp seconds without
// closing a face, and publishes the progress towards it (0 to 1, may pass 1
// by part of a frame) for the help button's border. Every new face restarts
// the wait; once unlocked the hint stays unlocked for the rest of the scene.
// The unlock is decided in the per-frame update only.
#include "blackboard/ValueVariables.h"
#include "engine/scene/Component.h"

namespace Vorn::MeshScene {

class Mesh_HelpEnabler final : public eng::Component {
public:
    BoolVariable* _canSeeHelp = nullptr;
    FloatVariable* _timeToShowHelp = nullptr;
    FloatVariable* _hintLerpedTimer = nullptr;
    float _timer = 0; // seconds since the last new face

    // Response to the lines' `_updateFace`.
    void OnFaceUpdate() { _timer = 0; }

    void OnStart() override;
    void OnUpdate() override;
};

} // namespace Vorn::MeshScene
