#pragma once
// Plays an AudioClip from its object, through the process's AudioSystem.
//
// Settings are plain fields; a playing source sends them (and its object's
// position) to its voice after every frame's late updates, so a change is
// heard from the next frame on. Only playing sources are visited: an idle
// source costs nothing per frame. The clip is taken when Play() starts: changing
// `clip` while playing changes nothing until the next Play().
//
// Playing: Play() starts the clip from its beginning, or restarts it when it
// is already playing. With no clip, an empty clip, or on a disabled source or
// inactive object, nothing plays (the last two log a warning). A source that
// does not loop stops by itself when its clip has run out, after
// clip length / |pitch| seconds of clock time; a looping one plays until
// stopped. Disabling the source, deactivating its object or destroying it
// stops it.
//
// playOnAwake: the first time the source is enabled on an active object, it
// plays its clip (if it has one). Later enables do not play. A source added
// to a running scene is enabled inside Add, before the caller can give it a
// clip, so it plays only when Play() is called.
//
// A copy (a cloned object) has the settings but not the playback; with
// playOnAwake it plays on its own first enable.
#include "engine/anim/AnimationCurve.h"
#include "engine/audio/AudioSystem.h"
#include "engine/scene/Component.h"

#include <cstdint>

namespace eng {

class AudioClip;
class AudioMixerGroup;

class AudioSource final : public Component {
public:
    AudioClip* clip = nullptr;
    float volume = 1.0f;       // 0 to 1 (clamped when sent)
    float pitch = 1.0f;        // playback rate
    float spatialBlend = 0.0f; // 0: 2D, 1: fully 3D (clamped when sent)
    bool loop = false;
    bool playOnAwake = true;
    // Custom roll-off: gain by distance / maxDistance. Empty: the default
    // logarithmic roll-off, minDistance / distance (see RolloffGain).
    AnimationCurve rolloffCurve;
    float minDistance = 1.0f;
    float maxDistance = 500.0f;
    float dopplerLevel = 1.0f;
    bool bypassReverbZones = false;
    AudioMixerGroup* outputAudioMixerGroup = nullptr; // null: straight to the output

    ~AudioSource() override;

    void Play();
    void Stop();
    // Pause holds a playing source at its place; UnPause resumes it. A paused
    // source is not playing; Stop and Play clear the pause.
    void Pause();
    void UnPause();

    bool IsPlaying() const;
    // The voice started by the last Play(); empty before, and after Stop.
    // It may have ended by itself: see IsPlaying.
    const AudioVoice& Voice() const { return m_state.voice; }
    bool IsPaused() const { return m_state.paused && IsActiveVoice(); }
    // Seconds into the clip (wrapped when looping); 0 when not playing or paused.
    double Time() const;

    // Distance gain of a positional source, 0 to 1: the custom curve at
    // distance / maxDistance when rolloffCurve has keys, else 1 up to
    // minDistance, then minDistance / distance, held from maxDistance on.
    float RolloffGain(float distance) const;

    // What the voice is sent: gain includes the mixer group's level; the
    // spatializer settings come from an AudioSpatializer on the same object.
    AudioVoiceParams VoiceParams() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class AudioSystem;
    static constexpr std::uint32_t kNotListed = ~0u;

    // Playback state is not part of a copy: copies start silent, not yet awake.
    struct State {
        AudioVoice voice;
        bool paused = false;
        bool awake = false;
        std::uint32_t playingSlot = kNotListed; // place in the AudioSystem's playing list
        State() = default;
        State(const State&) {}
        State& operator=(const State&) { return *this; }
    };

    bool IsActiveVoice() const { return AudioSystem::Get().IsActive(m_state.voice); }

    State m_state;
};

} // namespace eng
