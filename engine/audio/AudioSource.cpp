/*
 * Drives one voice per source through the AudioSystem. Playing obtains a voice and enters the
 * source in the system's playing list, which then asks for fresh parameters each frame; stopping
 * undoes both. State queries check the voice itself, because it can end without the source being
 * told.
 */
#include "engine/audio/AudioSource.h"

#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/audio/AudioSpatializer.h"
#include "engine/base/Log.h"
#include "engine/scene/GameObject.h"

#include <algorithm>
#include <cmath>

namespace eng {
namespace {
float Clamp01(float v) { return v > 0.0f ? std::min(v, 1.0f) : 0.0f; } // NaN gives 0
} // namespace

AudioSource::~AudioSource() {
    AudioSystem& system = AudioSystem::Get();
    // The list holds a plain pointer to this source, so it must be left before the memory goes.
    system.RemovePlaying(*this);
    if (m_state.voice) system.Stop(m_state.voice);
}

void AudioSource::Play() {
    if (!IsActiveAndEnabled()) {
        Log::Warning("AudioSource: cannot play a disabled source or a source on an inactive object");
        return;
    }
    // Ends the old voice and clears the pause, even when the clip check below then prevents a new
    // start.
    Stop();
    if (!clip || clip->IsEmpty()) return;
    m_state.voice = AudioSystem::Get().Start(VoiceParams());
    // A refused start leaves the voice empty and the source unlisted.
    if (m_state.voice) AudioSystem::Get().AddPlaying(*this);
}

void AudioSource::Stop() {
    AudioSystem::Get().RemovePlaying(*this);
    // The system resets the voice it is given, so calling Stop again does nothing.
    if (m_state.voice) AudioSystem::Get().Stop(m_state.voice);
    m_state.paused = false;
}

void AudioSource::Pause() {
    if (!IsPlaying()) return;
    AudioSystem::Get().SetPaused(m_state.voice, true);
    m_state.paused = true;
}

void AudioSource::UnPause() {
    if (!IsPaused()) return;
    AudioSystem::Get().SetPaused(m_state.voice, false);
    m_state.paused = false;
}

bool AudioSource::IsPlaying() const { return !m_state.paused && IsActiveVoice(); }

double AudioSource::Time() const { return IsActiveVoice() ? AudioSystem::Get().Position(m_state.voice) : 0.0; }

float AudioSource::RolloffGain(float distance) const {
    return eng::RolloffGain(distance, minDistance, maxDistance, &rolloffCurve);
}

AudioVoiceParams AudioSource::VoiceParams() const {
    AudioVoiceParams p;
    p.clip = clip;
    // Only the volume is clamped to 1; a group may raise the result above it, so full volume at
    // +12 dB gives about 3.98.
    p.gain = Clamp01(volume) * (outputAudioMixerGroup ? outputAudioMixerGroup->Gain() : 1.0f);
    p.pitch = std::isfinite(pitch) ? pitch : 1.0f;
    p.spatialBlend = Clamp01(spatialBlend);
    p.loop = loop;
    p.position = Owner().Position();
    p.minDistance = minDistance;
    p.maxDistance = maxDistance;
    // Null selects the default roll-off.
    p.rolloffCurve = rolloffCurve.Keys().empty() ? nullptr : &rolloffCurve;
    p.dopplerLevel = dopplerLevel;
    p.bypassReverbZones = bypassReverbZones;
    if (const AudioSpatializer* spatializer = Owner().Get<AudioSpatializer>()) {
        p.spatialize = spatializer->spatialize;
        p.earlyReflections = spatializer->earlyReflections;
    }
    return p;
}

void AudioSource::OnEnable() {
    if (m_state.awake) return;
    // Set even when nothing plays, so a clip assigned later does not start on the next enable.
    m_state.awake = true;
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() { Stop(); }

} // namespace eng
