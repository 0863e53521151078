#pragma once
// The music mute, shared by every scene for the life of the game. The mute
// works on the mixer's exposed level "Music" (decibels, -80 is silence)
// only: every source routed to the music group falls silent and nothing
// stops playing. The state is remembered between runs through
// Core_SaveData's "Muted".
//
// InitialVolume is the music level when not muted: read from the mixer at
// each scene start (Sound_GetInitialMusicVolume), but only when the mixer is
// not at silence, so a mute carried into a new scene is not mistaken for the
// player's level and unmuting still brings the music back.
namespace eng {
class AudioMixer;
}

namespace Vorn::Sound {

class MusicOptions {
public:
    MusicOptions() = delete;

    // The exposed mixer parameter the mute works on.
    static constexpr const char* kMusicParameter = "Music";
    // The level a mute sets, in decibels.
    static constexpr float kMutedLevel = -80.0f;

    static inline float InitialVolume = 17.0f; // dB; until first read from the mixer
    static inline bool IsMuted = false;

    // What the hand menu's music button does: muted, it sets "Music" to
    // InitialVolume and clears IsMuted; otherwise it sets "Music" to -80 and
    // sets IsMuted. Then stores the new state (Core_SaveData::SetIsMuted).
    static void ToggleMute(eng::AudioMixer& mixer);
};

} // namespace Vorn::Sound
