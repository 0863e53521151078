/*
 * Adds up frame times and turns them into two shared values, a progress share and an unlock flag.
 */
#include "mesh_scene/Mesh_HelpEnabler.h"

#include "engine/scene/World.h"

namespace Vorn::MeshScene {

void Mesh_HelpEnabler::OnStart() {
    if (_canSeeHelp) _canSeeHelp->RuntimeValue = false;
    if (_hintLerpedTimer) _hintLerpedTimer->RuntimeValue = 0;
}

void Mesh_HelpEnabler::OnUpdate() {
    const float wait = _timeToShowHelp ? _timeToShowHelp->RuntimeValue : 0.0f;
    // A wait of zero skips this branch, so the division never meets it.
    if (_timer < wait) {
        _timer += GetWorld().GetClock().DeltaTime();
        if (_hintLerpedTimer) _hintLerpedTimer->RuntimeValue = _timer / wait;
        return;
    }
    if (_canSeeHelp) _canSeeHelp->RuntimeValue = true;
}

} // namespace Vorn::MeshScene
