#pragma once
// The process's audio output: owns the current backend (a NullAudioBackend
// until the application installs a device backend) and hands out voices.
// Independent of any World: one output serves whichever world runs, as one
// sound device does. Audio sources and the listener are its only callers.
//
// Sources that play are listed here from Play until they stop or their voice
// ends; after every frame's late updates, each one of the stepping world
// sends its settings to its voice, and the backend is told the frame has
// ended (AudioBackend::EndFrame). An idle source costs nothing per frame.
//
// A voice handle remembers the backend that made it: after SetBackend, the
// voices of the old backend have ended with it, and every call on their
// handles is ignored (IsActive false). Main thread only.
#include "engine/audio/AudioBackend.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace eng {

class AudioSource;
class World;

struct AudioVoice {
    AudioVoiceId id = 0;
    std::uint32_t backend = 0; // which backend made it
    explicit operator bool() const { return id != 0; }
};

class AudioSystem {
public:
    // The one output of the process; lives until the process ends.
    static AudioSystem& Get();

    // Replaces the backend; null installs a NullAudioBackend on the running
    // world's clock. The old backend is destroyed, and its voices with it.
    void SetBackend(std::unique_ptr<AudioBackend> backend);
    AudioBackend& Backend() { return *m_backend; }

    // An empty handle when the backend cannot start the voice.
    AudioVoice Start(const AudioVoiceParams& params);
    // Ends the voice and empties the handle.
    void Stop(AudioVoice& voice);
    void SetParams(const AudioVoice& voice, const AudioVoiceParams& params);
    void SetPaused(const AudioVoice& voice, bool paused);
    bool IsActive(const AudioVoice& voice) const;
    double Position(const AudioVoice& voice) const;
    void SetListener(const AudioListenerPose& pose) { m_backend->SetListener(pose); }
    // See AudioBackend::Prepare and Forget. Clips forget themselves when
    // their samples change and when they are destroyed.
    void Prepare(const AudioClip& clip) { m_backend->Prepare(clip); }
    void Forget(const AudioClip& clip) { m_backend->Forget(clip); }

    // Sources listed as playing (some may have ended since the last frame).
    std::size_t PlayingSources() const { return m_playing.size(); }

private:
    friend class AudioSource;

    AudioSystem();
    void AddPlaying(AudioSource& source);
    void RemovePlaying(AudioSource& source);
    static void SendPlaying(World& world);
    bool Owns(const AudioVoice& voice) const { return voice && voice.backend == m_generation; }

    std::unique_ptr<AudioBackend> m_backend;
    std::uint32_t m_generation = 1;
    std::vector<AudioSource*> m_playing; // each knows its place (AudioSource::State::playingSlot)
};

} // namespace eng
