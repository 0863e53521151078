/*
 * Each stage starts a routine that resolves the input getter only after its wait; one gone by then
 * gives no pulse.
 */
#include "mesh_scene/Mesh_StageCompletionHaptics.h"

#include "core/Core_InputGetter.h"

namespace Vorn::MeshScene {

void Mesh_StageCompletionHaptics::OnStageCompletionHaptics() { StartRoutine(DelayedPulse()); }

eng::Routine Mesh_StageCompletionHaptics::DelayedPulse() {
    co_await eng::Seconds(m_wait);
    if (Core::Core_InputGetter* input = _inputGetter.get()) input->HapticClick(kAmplitude, kDuration);
}

} // namespace Vorn::MeshScene
