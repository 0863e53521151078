#pragma once
// The small signal toolkit the clip recipes are written in: a sample buffer,
// seeded noise, filters, envelopes, an FM voice, loops and loudness.
//
// Everything is deterministic: the same recipe with the same seed gives the
// same samples on every machine (the random numbers are our own, not the
// standard library's distributions, whose output differs between libraries).
#include <cstdint>
#include <vector>

namespace tools::audio {

inline constexpr int kSampleRate = 44100;
inline constexpr double kPi = 3.14159265358979323846;

// Interleaved float samples in [-1, 1], `channels` (1 or 2) per frame.
struct Signal {
    int channels = 1;
    int sampleRate = kSampleRate;
    std::vector<float> samples;

    static Signal Silence(int channels, double seconds, int sampleRate = kSampleRate);
    std::size_t Frames() const { return channels > 0 ? samples.size() / static_cast<std::size_t>(channels) : 0; }
    double Seconds() const { return sampleRate > 0 ? static_cast<double>(Frames()) / sampleRate : 0.0; }
    float& At(std::size_t frame, int channel) { return samples[frame * static_cast<std::size_t>(channels) + channel]; }
    float At(std::size_t frame, int channel) const {
        return samples[frame * static_cast<std::size_t>(channels) + channel];
    }
};

// xorshift64*: the same sequence everywhere for a seed.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : m_state(seed ? seed : 0x9E3779B97F4A7C15ull) {}
    std::uint64_t Next();
    double Uniform();                      // [0, 1)
    double Range(double low, double high); // [low, high)
    float Bipolar() { return static_cast<float>(Range(-1.0, 1.0)); }

private:
    std::uint64_t m_state;
};

// Pink-ish noise (Paul Kellet's economy filter over white noise), about unit RMS / 4.
class PinkNoise {
public:
    explicit PinkNoise(std::uint64_t seed) : m_rng(seed) {}
    float Next();

private:
    Rng m_rng;
    float m_b0 = 0, m_b1 = 0, m_b2 = 0;
};

// Brown noise: integrated white noise with a leak, about unit RMS / 4.
class BrownNoise {
public:
    explicit BrownNoise(std::uint64_t seed) : m_rng(seed) {}
    float Next();

private:
    Rng m_rng;
    float m_y = 0;
};

// A state-variable filter (Chamberlin, oversampled twice so that cutoffs up
// to about a third of the sample rate stay stable). The cutoff may change
// every sample; `q` is the resonance (0.5 flat, higher rings).
class SvFilter {
public:
    struct Out {
        float low, band, high;
    };
    Out Process(float in, float cutoffHz, float q, int sampleRate = kSampleRate);
    float Low(float in, float cutoffHz, float q = 0.707f) { return Process(in, cutoffHz, q).low; }
    float Band(float in, float cutoffHz, float q = 2.0f) { return Process(in, cutoffHz, q).band; }
    float High(float in, float cutoffHz, float q = 0.707f) { return Process(in, cutoffHz, q).high; }

private:
    float m_low = 0, m_band = 0;
};

// One-pole smoothing toward the input; `seconds` is the time constant.
class Smoother {
public:
    float Process(float in, float seconds, int sampleRate = kSampleRate);

private:
    float m_y = 0;
};

// Envelope shapes, t in seconds from the start of the sound.
// Linear attack to 1, then exponential decay with time constant `decay`.
float AttackDecay(double t, double attack, double decay);
// Linear attack, hold at 1, linear release ending at `length`; 0 outside.
float AttackRelease(double t, double attack, double release, double length);
// Raised-cosine window from 0 up to 1 over [0, 1].
float Smoothstep(double x);

// Two-operator FM: carrier at `freq`, modulator at `freq * ratio`, index `index`.
// Keeps its own phases so frequency and index may change every sample.
class FmVoice {
public:
    float Next(double freq, double ratio, double index, int sampleRate = kSampleRate);

private:
    double m_carrier = 0, m_modulator = 0;
};

// Adds `mono` into `out` from frame `at`, panned (-1 left .. 1 right, equal
// power) and scaled by `gain`. Frames past the end of `out` are dropped.
void MixInto(Signal& out, const std::vector<float>& mono, std::size_t at, float pan = 0.0f, float gain = 1.0f);
// Adds a whole signal of the same channel count (or mono into stereo, centred).
void MixInto(Signal& out, const Signal& in, std::size_t at, float gain = 1.0f);

// Makes a seamless loop of `seconds` from a signal rendered `crossfade`
// seconds longer: the overhang is faded into the head, so the last frame runs
// on into the first. Equal power keeps the level of noise (the head and the
// overhang unrelated); a linear fade keeps the level of a signal that
// repeats with the loop's period. Needs in.Seconds() >= seconds + crossfade.
Signal MakeLoop(const Signal& in, double seconds, double crossfade, bool equalPower = true);

// Fades the last `seconds` to silence, linearly, and the first `fadeIn` in.
void FadeEdges(Signal& s, double fadeIn, double fadeOut);

// Loudness of a signal over all its channels.
struct Level {
    float peak = 0;       // largest |sample|
    float rms = 0;        // over the whole clip
    float loudest = 0;    // RMS of the loudest 100 ms window (short-term loudness)
    bool clipped = false; // a sample at or beyond full scale
};
Level Measure(const Signal& s);
float ToDecibels(float amplitude); // -120 for silence
void Scale(Signal& s, float gain);

} // namespace tools::audio
