#pragma once
// Sound through OpenAL Soft: the output device the player hears, or the
// loopback device, which makes sound only when asked to (EndFrame or
// Render) and hands it to a capture callback: tests measure it, and
// `--audio-out` writes it to a file, one frame of fixed frame time at a time.
//
// What the voices carry, and how it is heard:
// - a mono clip is positional: it is placed where its source is, seen from
//   the listener, and its spatial blend widens it from a point (1) to all
//   round the head (0, as a 2D sound); a stereo clip plays its own two
//   channels wherever its source is;
// - the distance gain (RolloffGain: the logarithmic default or the source's
//   curve) times the voice's gain, blended to no distance gain at spatial
//   blend 0; OpenAL's own distance model is off;
// - pitch times the Doppler shift of the source's and the listener's speed
//   along the line between them, scaled by the voice's Doppler level. Speeds
//   come from positions sent on successive frames of the clock;
// - reverb bypass and the spatializer's settings are carried but change
//   nothing: no reverb zone or per-source spatializer exists yet. HRTF is
//   for the whole device.
//
// Voices are a fixed set of OpenAL sources made when the backend opens;
// clips are uploaded by Prepare (or on their first start), so starting a
// prepared clip allocates nothing. Main thread only; one backend is current
// at a time (the one made last, until it is destroyed).
#include "engine/audio/AudioBackend.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <string>

namespace eng {

struct OpenAlOptions {
    bool hrtf = true;        // ask for HRTF; used when the device offers it
    int sampleRate = 48000;  // the loopback device's rate, frames per second
    std::size_t voices = 64; // voices that can sound at once
};

class OpenAlAudioBackend final : public AudioBackend {
public:
    using ClockFn = std::function<double()>;
    // Rendered sound: `frames` stereo frames, interleaved left, right.
    using CaptureFn = std::function<void(const float* interleaved, std::size_t frames)>;

    // The system's default output. Null, with `error` saying why, when there
    // is none (no sound card, no sound server).
    static std::unique_ptr<OpenAlAudioBackend> OpenDevice(const OpenAlOptions& options, std::string& error);
    // The loopback device: stereo, float, at options.sampleRate. Needs no
    // sound card.
    static std::unique_ptr<OpenAlAudioBackend> OpenLoopback(const OpenAlOptions& options, std::string& error);
    ~OpenAlAudioBackend() override;

    bool IsLoopback() const;
    int SampleRate() const;
    bool HrtfEnabled() const;
    // One line for the log: the device, its rate and whether HRTF is on.
    std::string Description() const;

    // Loopback only: renders `frames` stereo frames into `out` (2 x frames
    // floats) now, without passing them to the capture.
    void Render(float* out, std::size_t frames);
    // Loopback only: where EndFrame sends the frame's sound. Each EndFrame
    // renders the frames that bring the sound up to the clock's total time
    // (the sum of the frames' seconds) at the sample rate, so no fraction of
    // a sample is lost over a run.
    void SetCapture(CaptureFn capture);
    // The time that source and listener speeds are measured by; the running
    // world's clock by default.
    void SetClock(ClockFn clock);

    AudioVoiceId Start(const AudioVoiceParams& params) override;
    void Stop(AudioVoiceId voice) override;
    void SetParams(AudioVoiceId voice, const AudioVoiceParams& params) override;
    void SetPaused(AudioVoiceId voice, bool paused) override;
    bool IsActive(AudioVoiceId voice) const override;
    double Position(AudioVoiceId voice) const override;
    void SetListener(const AudioListenerPose& pose) override;
    void Prepare(const AudioClip& clip) override;
    void Forget(const AudioClip& clip) override;
    void EndFrame(float seconds) override;

    struct Impl;

private:
    explicit OpenAlAudioBackend(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> m;
};

} // namespace eng
