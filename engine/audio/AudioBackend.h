#pragma once
// The seam between the engine's audio sources and whatever makes the sound:
// the null backend (headless runs and tests, silent, keeps time) or a device
// backend. Sources never call a backend directly; they go through
// AudioSystem, which owns the current one.
//
// A voice is one playing instance of a clip, started by Start and ended by
// Stop, or by itself when a clip that does not loop runs out. Everything a
// voice needs is in AudioVoiceParams; SetParams replaces them while it plays
// (sources send them once per frame). Pointers in the parameters are valid
// during the call only, except `clip`, which lives as long as its asset
// database: a backend copies what it keeps. Main thread only.
//
// A voice's gain is clamped to [0, kMaxVoiceGain] (not a number is 0).
#include "engine/anim/AnimationCurve.h"

#include <glm/gtc/quaternion.hpp>
#include <glm/vec3.hpp>

#include <cstdint>

namespace eng {

class AudioClip;

// 0 is no voice. Ids are not reused while a backend lives.
using AudioVoiceId = std::uint64_t;

struct AudioVoiceParams {
    const AudioClip* clip = nullptr;
    float gain = 1.0f;         // linear: the source's volume times its mixer group's gain
    float pitch = 1.0f;        // playback rate; negative plays at the same speed (direction is the backend's)
    float spatialBlend = 0.0f; // 0: not positional, 1: fully positional
    bool loop = false;
    glm::vec3 position{0.0f}; // world space
    float minDistance = 1.0f;
    float maxDistance = 500.0f;
    // Gain by distance / maxDistance; null for the default roll-off (see AudioSource::RolloffGain).
    const AnimationCurve* rolloffCurve = nullptr;
    float dopplerLevel = 1.0f;
    bool bypassReverbZones = false;
    bool spatialize = false;       // from the source's AudioSpatializer
    bool earlyReflections = false; // from the source's AudioSpatializer
};

// The loudest a voice is sent: a source at full volume through a group
// raised by +12 dB.
inline constexpr float kMaxVoiceGain = 4.0f;

// Distance gain of a positional voice, 0 to 1: the custom curve at
// distance / maxDistance when there is one, else 1 up to minDistance, then
// minDistance / distance, held from maxDistance on.
float RolloffGain(float distance, float minDistance, float maxDistance, const AnimationCurve* curve);

struct AudioListenerPose {
    glm::vec3 position{0.0f};
    glm::quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

class AudioBackend {
public:
    virtual ~AudioBackend() = default;

    // Starts a voice at the beginning of params.clip. Returns 0 when it cannot
    // (no clip, an empty clip, no free voice).
    virtual AudioVoiceId Start(const AudioVoiceParams& params) = 0;
    // Ends the voice; unknown or ended ids are ignored.
    virtual void Stop(AudioVoiceId voice) = 0;
    virtual void SetParams(AudioVoiceId voice, const AudioVoiceParams& params) = 0;
    // A paused voice keeps its place and stays active.
    virtual void SetPaused(AudioVoiceId voice, bool paused) = 0;
    // True from Start until Stop, or until a clip that does not loop has run
    // out; false for unknown ids.
    virtual bool IsActive(AudioVoiceId voice) const = 0;
    // Seconds into the clip (wrapped for a looping voice); 0 for unknown ids.
    virtual double Position(AudioVoiceId voice) const = 0;
    virtual void SetListener(const AudioListenerPose& pose) = 0;

    // Ahead of the first Start: a device backend uploads the clip's samples,
    // so that starting it later does no work but the start.
    virtual void Prepare(const AudioClip&) {}
    // The clip's samples are about to change or go away: voices playing it
    // end and the backend drops what it made from it.
    virtual void Forget(const AudioClip&) {}
    // Once per frame, after the frame's voices and listener have been sent;
    // `seconds` is the frame's length. A backend that renders on demand
    // (the loopback device) renders that much sound here.
    virtual void EndFrame(float /*seconds*/) {}
};

} // namespace eng
