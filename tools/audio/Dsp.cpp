/*
 * Generates, shapes, mixes and measures buffers of float samples. The noise sources, filters and
 * FM voice carry state from one sample to the next, so an instance belongs to one stream and must
 * be called once per sample in time order. The envelopes are plain functions of time and can be
 * evaluated anywhere. Whole signals are then mixed, looped, faded, measured and scaled frame by
 * frame.
 */
#include "tools/audio/Dsp.h"

#include <algorithm>
#include <cmath>

namespace tools::audio {

Signal Signal::Silence(int channels, double seconds, int sampleRate) {
    Signal s;
    s.channels = channels;
    s.sampleRate = sampleRate;
    const auto frames = static_cast<std::size_t>(std::llround(std::max(0.0, seconds) * sampleRate));
    s.samples.assign(frames * static_cast<std::size_t>(channels), 0.0f);
    return s;
}

std::uint64_t Rng::Next() {
    // These steps map only zero to zero, so the state must never be 0; the constructor replaces a
    // zero seed for that reason.
    m_state ^= m_state >> 12;
    m_state ^= m_state << 25;
    m_state ^= m_state >> 27;
    return m_state * 0x2545F4914F6CDD1Dull;
}

// Keeps the top 53 bits, as many as a double holds exactly, and divides by 2^53, so the largest
// result is still just below 1.
double Rng::Uniform() { return static_cast<double>(Next() >> 11) * (1.0 / 9007199254740992.0); }

double Rng::Range(double low, double high) { return low + (high - low) * Uniform(); }

float PinkNoise::Next() {
    const float white = m_rng.Bipolar();
    m_b0 = 0.99765f * m_b0 + white * 0.0990460f;
    m_b1 = 0.96300f * m_b1 + white * 0.2965164f;
    m_b2 = 0.57000f * m_b2 + white * 1.0526913f;
    return (m_b0 + m_b1 + m_b2 + white * 0.1848f) * 0.25f;
}

float BrownNoise::Next() {
    // The leak keeps the running sum bounded: even an endless run of full-scale input levels off
    // at 0.06 / 0.005 = 12.
    m_y = 0.995f * m_y + 0.06f * m_rng.Bipolar();
    return m_y;
}

SvFilter::Out SvFilter::Process(float in, float cutoffHz, float q, int sampleRate) {
    // Capping the cutoff keeps the filter stable. At 44100 Hz the cap is 13230 Hz, which gives f
    // of about 0.91.
    const float nyquistSafe = std::clamp(cutoffHz, 10.0f, 0.3f * static_cast<float>(sampleRate));
    const float f = 2.0f * static_cast<float>(std::sin(kPi * nyquistSafe / (2.0 * sampleRate)));
    const float damp = 1.0f / std::max(q, 0.3f);
    float high = 0;
    // Two passes per input sample run the filter at twice the sample rate, which is why f divides
    // by 2 * sampleRate. Within a pass, high needs the new low, and band needs the new high.
    for (int pass = 0; pass < 2; ++pass) {
        m_low += f * m_band;
        high = in - m_low - damp * m_band;
        m_band += f * high;
    }
    return {m_low, m_band, high};
}

float Smoother::Process(float in, float seconds, int sampleRate) {
    // After one time constant about 37% of the distance to the input remains. A time of zero gives
    // a = 0, so the input passes straight through.
    const float a = seconds > 0 ? static_cast<float>(std::exp(-1.0 / (seconds * sampleRate))) : 0.0f;
    m_y = in + a * (m_y - in);
    return m_y;
}

float AttackDecay(double t, double attack, double decay) {
    if (t < 0) return 0;
    // With an attack of 0 this branch is never taken, so the division cannot be by zero and the
    // sound starts at 1.
    if (t < attack) return static_cast<float>(t / attack);
    return static_cast<float>(std::exp(-(t - attack) / decay));
}

float AttackRelease(double t, double attack, double release, double length) {
    if (t < 0 || t >= length) return 0;
    double level = 1.0;
    if (attack > 0 && t < attack) level = t / attack;
    // Taking the minimum lets attack and release overlap in a short sound without a jump. With
    // length 0.16 and release 0.06, t = 0.13 gives 0.5.
    if (release > 0 && t > length - release) level = std::min(level, (length - t) / release);
    return static_cast<float>(level);
}

float Smoothstep(double x) {
    x = std::clamp(x, 0.0, 1.0);
    return static_cast<float>(0.5 - 0.5 * std::cos(kPi * x));
}

float FmVoice::Next(double freq, double ratio, double index, int sampleRate) {
    const double step = 2.0 * kPi / sampleRate;
    const double out = std::sin(m_carrier + index * std::sin(m_modulator));
    // Phases are accumulated instead of computed from the time, so a change of frequency bends the
    // wave without a click. Wrapping at a full turn keeps them small and precise.
    m_carrier = std::fmod(m_carrier + step * freq, 2.0 * kPi);
    m_modulator = std::fmod(m_modulator + step * freq * ratio, 2.0 * kPi);
    return static_cast<float>(out);
}

void MixInto(Signal& out, const std::vector<float>& mono, std::size_t at, float pan, float gain) {
    // Maps pan to an angle from 0 to a quarter turn, so the squares of the two gains add up to
    // gain squared. Centre gives each side about 0.707; a mono output ignores pan.
    const double angle = (std::clamp(pan, -1.0f, 1.0f) + 1.0) * kPi / 4.0;
    const float left = gain * static_cast<float>(std::cos(angle)), right = gain * static_cast<float>(std::sin(angle));
    const std::size_t frames = out.Frames();
    for (std::size_t i = 0; i < mono.size() && at + i < frames; ++i) {
        if (out.channels == 1) {
            out.At(at + i, 0) += gain * mono[i];
        } else {
            out.At(at + i, 0) += left * mono[i];
            out.At(at + i, 1) += right * mono[i];
        }
    }
}

void MixInto(Signal& out, const Signal& in, std::size_t at, float gain) {
    const std::size_t frames = out.Frames();
    // The channel index is capped at the input's last one, so mono input goes to both sides at
    // full gain, not at the 0.707 of the panned overload.
    for (std::size_t i = 0; i < in.Frames() && at + i < frames; ++i)
        for (int c = 0; c < out.channels; ++c) out.At(at + i, c) += gain * in.At(i, std::min(c, in.channels - 1));
}

Signal MakeLoop(const Signal& in, double seconds, double crossfade, bool equalPower) {
    const auto length = static_cast<std::size_t>(std::llround(seconds * in.sampleRate));
    const auto overlap = static_cast<std::size_t>(std::llround(crossfade * in.sampleRate));
    Signal loop;
    loop.channels = in.channels;
    loop.sampleRate = in.sampleRate;
    loop.samples.assign(in.samples.begin(), in.samples.begin() + static_cast<std::ptrdiff_t>(
                                                                     length * static_cast<std::size_t>(in.channels)));
    // With 2 s and a 0.5 s crossfade at 44100 Hz, loop frame 0 is almost entirely input frame
    // 88200, the one that followed the loop's last frame, 88199. That is what hides the seam.
    for (std::size_t i = 0; i < overlap && length + i < in.Frames(); ++i) {
        const double x = (static_cast<double>(i) + 0.5) / static_cast<double>(overlap);
        const auto head = static_cast<float>(equalPower ? std::sin(x * kPi / 2) : x);
        const auto tail = static_cast<float>(equalPower ? std::cos(x * kPi / 2) : 1.0 - x);
        for (int c = 0; c < in.channels; ++c) loop.At(i, c) = head * in.At(i, c) + tail * in.At(length + i, c);
    }
    return loop;
}

void FadeEdges(Signal& s, double fadeIn, double fadeOut) {
    const std::size_t frames = s.Frames();
    const auto in = static_cast<std::size_t>(fadeIn * s.sampleRate);
    // Capped at the clip's length, since frames - out below is unsigned and would wrap around.
    const auto out = std::min(frames, static_cast<std::size_t>(fadeOut * s.sampleRate));
    for (std::size_t i = 0; i < frames; ++i) {
        float g = 1.0f;
        if (i < in) g = static_cast<float>(i) / static_cast<float>(in);
        // Reaches exactly 0 on the last frame: with 100 frames and a fade of 10, frame 90 gets 0.9
        // and frame 99 gets 0.
        if (i >= frames - out) g = std::min(g, static_cast<float>(frames - 1 - i) / static_cast<float>(out));
        for (int c = 0; c < s.channels; ++c) s.At(i, c) *= g;
    }
}

Level Measure(const Signal& s) {
    Level level;
    double sum = 0;
    for (float v : s.samples) {
        level.peak = std::max(level.peak, std::abs(v));
        sum += static_cast<double>(v) * v;
    }
    level.clipped = level.peak >= 1.0f;
    if (s.samples.empty()) return level;
    level.rms = static_cast<float>(std::sqrt(sum / static_cast<double>(s.samples.size())));
    // Loudest 100 ms window, stepped by 25 ms.
    const std::size_t window = std::max<std::size_t>(1, static_cast<std::size_t>(s.sampleRate) / 10);
    const std::size_t step = std::max<std::size_t>(1, window / 4);
    const std::size_t frames = s.Frames();
    for (std::size_t start = 0; start < frames; start += step) {
        const std::size_t end = std::min(frames, start + window);
        double windowSum = 0;
        for (std::size_t i = start; i < end; ++i)
            for (int c = 0; c < s.channels; ++c) windowSum += static_cast<double>(s.At(i, c)) * s.At(i, c);
        const auto count = static_cast<double>((end - start) * static_cast<std::size_t>(s.channels));
        level.loudest = std::max(level.loudest, static_cast<float>(std::sqrt(windowSum / count)));
        // Stops at the first window that touches the end, so shorter leftovers of the tail are not
        // measured. A clip under 100 ms gets one window over its whole length, and loudest then
        // equals rms.
        if (end == frames) break;
    }
    return level;
}

// The threshold of 1e-6 is itself -120 dB, so the floor joins the curve without a step and log10
// never sees zero.
float ToDecibels(float amplitude) { return amplitude > 1e-6f ? 20.0f * std::log10(amplitude) : -120.0f; }

void Scale(Signal& s, float gain) {
    for (float& v : s.samples) v *= gain;
}

} // namespace tools::audio
