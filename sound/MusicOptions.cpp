/*
 * Flips the shared music mute: the mixer level moves first, then IsMuted, and the save comes last
 * so it records the new state.
 */
#include "sound/MusicOptions.h"

#include "core/Core_SaveData.h"
#include "engine/audio/AudioMixer.h"

namespace Vorn::Sound {

void MusicOptions::ToggleMute(eng::AudioMixer& mixer) {
    if (IsMuted) {
        mixer.SetFloat(kMusicParameter, InitialVolume);
        IsMuted = false;
    } else {
        mixer.SetFloat(kMusicParameter, kMutedLevel);
        IsMuted = true;
    }
    Core::Core_SaveData::SetIsMuted(IsMuted);
}

} // namespace Vorn::Sound
