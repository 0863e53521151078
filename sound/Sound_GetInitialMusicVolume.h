#pragma once
// One in every scene with music: when it first becomes active, it reads the
// mixer's "Music" level into MusicOptions::InitialVolume (only when that
// level is above silence, -80 dB: a mute carried over from the last scene
// keeps the level the player unmutes to), takes IsMuted from the saved
// "Muted", and sets "Music" to -80 when muted, else to InitialVolume.
//
// _mixerGroup is a group of the game's mixer; without it nothing changes,
// and a mixer that does not expose "Music" is an error in the log.
#include "engine/scene/Component.h"

namespace eng {
class AudioMixerGroup;
}

namespace Vorn::Sound {

class Sound_GetInitialMusicVolume final : public eng::Component {
public:
    eng::AudioMixerGroup* _mixerGroup = nullptr;

    void OnStart() override;
};

} // namespace Vorn::Sound
