/*
 * Brings the mixer's music level into line with the saved mute choice when a scene starts, and
 * keeps the audible level in MusicOptions, where it outlives this component.
 */
#include "sound/Sound_GetInitialMusicVolume.h"

#include "core/Core_SaveData.h"
#include "engine/audio/AudioMixer.h"
#include "engine/base/Log.h"
#include "sound/MusicOptions.h"

namespace Vorn::Sound {

void Sound_GetInitialMusicVolume::OnStart() {
    eng::AudioMixer* mixer = _mixerGroup ? _mixerGroup->mixer : nullptr;
    if (!mixer) return;
    float level = 0.0f;
    if (!mixer->GetFloat(MusicOptions::kMusicParameter, level)) {
        eng::Log::Error("Sound_GetInitialMusicVolume: the mixer '" + mixer->Name() + "' has no exposed parameter '" +
                        MusicOptions::kMusicParameter + "'");
        return;
    }
    // Read before the write below: once muted, the mixer holds only kMutedLevel, and the audible
    // level is left in InitialVolume alone.
    if (level > MusicOptions::kMutedLevel) MusicOptions::InitialVolume = level;
    MusicOptions::IsMuted = Core::Core_SaveData::GetIsMuted();
    mixer->SetFloat(MusicOptions::kMusicParameter,
                    MusicOptions::IsMuted ? MusicOptions::kMutedLevel : MusicOptions::InitialVolume);
}

} // namespace Vorn::Sound
