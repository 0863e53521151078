#pragma once
// The silent backend: makes no sound and keeps time, so sources report
// playing exactly as long as their clip would sound. A voice that does not
// loop is active until |pitch| x elapsed clock time reaches the clip's
// length (with the routine scheduler's 1e-5 s tolerance, so a routine waiting
// the clip's duration sees the voice end in the same frame); a looping voice
// until it is stopped; a paused voice does not advance. A pitch change while
// a voice plays takes effect from the moment it is sent. Pitch 0 holds the
// voice in place.
//
// It also records what it was sent, for tests.
#include "engine/audio/AudioBackend.h"

#include <cstddef>
#include <functional>
#include <vector>

namespace eng {

class NullAudioBackend final : public AudioBackend {
public:
    using ClockFn = std::function<double()>;

    // Time in seconds from the running world's clock (World::CurrentOrNull();
    // 0 when there is no world).
    NullAudioBackend();
    explicit NullAudioBackend(ClockFn clock);

    AudioVoiceId Start(const AudioVoiceParams& params) override;
    void Stop(AudioVoiceId voice) override;
    void SetParams(AudioVoiceId voice, const AudioVoiceParams& params) override;
    void SetPaused(AudioVoiceId voice, bool paused) override;
    bool IsActive(AudioVoiceId voice) const override;
    double Position(AudioVoiceId voice) const override;
    void SetListener(const AudioListenerPose& pose) override { m_listener = pose; }

    // The last parameters sent for a voice that has not been stopped (its
    // rolloffCurve is null: the backend keeps no pointer to it); null otherwise.
    const AudioVoiceParams* Params(AudioVoiceId voice) const;
    // Voices started and not yet stopped, including ones that ran out.
    std::size_t VoiceCount() const;
    const AudioListenerPose& Listener() const { return m_listener; }

private:
    struct Voice {
        AudioVoiceParams params;
        double length = 0;         // seconds of clip
        double anchorTime = 0;     // clock time of the last start, pitch change or resume
        double anchorPosition = 0; // seconds of clip played by then, not wrapped
        bool paused = false;
        bool used = false;
        std::uint32_t generation = 0;
    };

    Voice* Find(AudioVoiceId voice);
    const Voice* Find(AudioVoiceId voice) const;
    double Played(const Voice& v) const;
    bool RanOut(const Voice& v) const;
    double Now() const;

    ClockFn m_clock;
    std::vector<Voice> m_voices;
    std::vector<std::uint32_t> m_free;
    AudioListenerPose m_listener;
};

} // namespace eng
