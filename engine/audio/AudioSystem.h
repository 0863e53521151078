#pragma once
// The process's audio output: owns the current backend (a NullAudioBackend
// until the application installs a device backend) and hands out voices.
// Independent of any World: one output serves whichever world runs, as one
// sound device does. Audio sources and the listener are its only callers.
//
// A voice handle remembers the backend that made it: after SetBackend, the
// voices of the old backend have ended with it, and every call on their
// handles is ignored (IsActive false). Main thread only.
#include "engine/audio/AudioBackend.h"

#include <cstdint>
#include <memory>

namespace eng {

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

private:
    AudioSystem();
    bool Owns(const AudioVoice& voice) const { return voice && voice.backend == m_generation; }

    std::unique_ptr<AudioBackend> m_backend;
    std::uint32_t m_generation = 1;
};

} // namespace eng
