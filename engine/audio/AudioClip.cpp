/*
 * Fills clips with float samples, either handed over by code, decoded from a sound file or
 * synthesised from tone settings. Each way in first empties the clip, which makes the audio system
 * let go of the old samples, then checks its input and stores the result last, so a rejected input
 * leaves an empty clip. Tone settings pass one shared check before synthesis, which relies on it
 * for finite, positive values. Errors go to the log or, for authoring mistakes in JSON, to the
 * asset reader.
 */
#include "engine/audio/AudioClip.h"

#include "engine/assets/AssetReader.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/SoundFile.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string_view>
#include <utility>

namespace eng {
namespace {

// std::to_string writes six decimals, so the trailing zeros go first and then a bare point:
// 30.000000 becomes "30", 0.500000 becomes "0.5".
std::string Number(float v) {
    std::string s = std::to_string(v);
    s.erase(s.find_last_not_of('0') + 1);
    if (!s.empty() && s.back() == '.') s.pop_back();
    return s;
}

// What is wrong with the settings, as "key: reason", or empty when they can be played.
std::string ToneProblem(const ToneSettings& t) {
    // The finite test is needed because infinity would pass the comparison alone.
    auto positive = [](float v) { return std::isfinite(v) && v > 0.0f; };
    if (!positive(t.frequency)) return "frequency: must be above 0 Hz, got " + Number(t.frequency);
    for (float f : t.chord)
        if (!positive(f)) return "chord: every frequency must be above 0 Hz, got " + Number(f);
    if (!positive(t.duration) || t.duration > AudioClip::kMaxToneDuration)
        return "duration: must be above 0 and at most " + Number(AudioClip::kMaxToneDuration) + " s, got " +
               Number(t.duration);
    if (!std::isfinite(t.attack) || t.attack < 0.0f) return "attack: must be 0 or more, got " + Number(t.attack);
    if (!std::isfinite(t.release) || t.release < 0.0f) return "release: must be 0 or more, got " + Number(t.release);
    if (!positive(t.sweep)) return "sweep: must be above 0, got " + Number(t.sweep);
    if (!std::isfinite(t.amplitude) || t.amplitude < 0.0f || t.amplitude > 1.0f)
        return "amplitude: must be between 0 and 1, got " + Number(t.amplitude);
    if (t.sampleRate < 8000 || t.sampleRate > 192000)
        return "sampleRate: must be between 8000 and 192000, got " + std::to_string(t.sampleRate);
    return {};
}

// Adds up one wave per frequency, then shapes the sum with the envelope. The settings must have
// passed ToneProblem: the code divides by rate and duration and takes the logarithm of sweep.
std::vector<float> MakeTone(const ToneSettings& t) {
    const double rate = t.sampleRate;
    const double duration = t.duration;
    // 0.1 s at 44100 Hz gives 4410 samples; the floor of 1 keeps a very short tone from becoming
    // an empty clip.
    const std::size_t count = static_cast<std::size_t>(std::max(1.0, std::round(duration * rate)));
    std::vector<float> samples(count, 0.0f);

    double attack = t.attack, release = t.release;
    // Ramps longer than the tone shrink in proportion so that they meet without overlapping:
    // attack 0.1 and release 0.3 in a 0.2 s tone become 0.05 and 0.15.
    if (attack + release > duration) {
        const double scale = duration / (attack + release);
        attack *= scale;
        release *= scale;
    }

    std::vector<float> frequencies{t.frequency};
    frequencies.insert(frequencies.end(), t.chord.begin(), t.chord.end());
    // Equal shares keep the sum within -1 to 1 however many frequencies sound together.
    const double voiceGain = 1.0 / static_cast<double>(frequencies.size());
    // Makes exp(glide * time) run from 1 at the start to sweep at the end. For sweep 2 over 0.1 s
    // it is about 6.93, and exp(0.693) is 2.
    const double glide = std::log(static_cast<double>(t.sweep)) / duration; // d ln f / dt
    // Fixed seeds make noise repeat exactly from run to run, while the increment gives each
    // frequency its own sequence.
    std::uint64_t seed = 0x5eed;
    for (float f0 : frequencies) {
        Random noise(seed++);
        double phase = 0.0; // in periods
        double held = 0.0;
        // No half period has the number -1, so the first noise sample draws a level.
        long lastHalf = -1;
        for (std::size_t i = 0; i < count; ++i) {
            const double time = static_cast<double>(i) / rate;
            double v;
            switch (t.shape) {
            case ToneShape::Sine: v = std::sin(2.0 * std::numbers::pi * phase); break;
            case ToneShape::Square: v = phase - std::floor(phase) < 0.5 ? 1.0 : -1.0; break;
            case ToneShape::Noise:
            default:
                // The level changes only when the phase enters a new half period: phases 0 to 0.49
                // share one value, and 0.5 draws the next.
                if (const long half = static_cast<long>(phase * 2.0); half != lastHalf) {
                    lastHalf = half;
                    held = noise.Range(-1.0f, 1.0f);
                }
                v = held;
                break;
            }
            samples[i] += static_cast<float>(v * voiceGain);
            // Phase is summed step by step, not computed as frequency times time, so the wave
            // stays continuous while the frequency glides. A steady 441 Hz at 44100 samples per
            // second advances 0.01 period per sample.
            phase += f0 * std::exp(glide * time) / rate;
        }
    }

    for (std::size_t i = 0; i < count; ++i) {
        const double time = static_cast<double>(i) / rate;
        double envelope = 1.0;
        // A zero ramp is skipped, which avoids dividing by zero and leaves that end of the tone at
        // full level.
        if (attack > 0.0) envelope = std::min(envelope, time / attack);
        if (release > 0.0) envelope = std::min(envelope, (duration - time) / release);
        samples[i] *= static_cast<float>(std::clamp(envelope, 0.0, 1.0) * t.amplitude);
    }
    return samples;
}

// The match is exact, including case; on failure the caller's shape is left as it was.
bool ParseShape(const std::string& text, ToneShape& shape) {
    constexpr std::pair<std::string_view, ToneShape> kShapes[] = {
        {"sine", ToneShape::Sine}, {"square", ToneShape::Square}, {"noise", ToneShape::Noise}};
    for (const auto& [name, value] : kShapes)
        if (text == name) {
            shape = value;
            return true;
        }
    return false;
}

} // namespace

AudioClip::~AudioClip() { AudioSystem::Get().Forget(*this); }

void AudioClip::Clear() {
    // Must come before the samples are released, since voices may still be playing from them.
    AudioSystem::Get().Forget(*this);
    m_samples.clear();
    // The tone paths never set a channel count and rely on this reset; without it a tone made in a
    // formerly stereo clip would be read as stereo.
    m_channels = 1;
}

double AudioClip::Length() const { return m_sampleRate > 0 ? static_cast<double>(FrameCount()) / m_sampleRate : 0.0; }

// The vector is taken by value, so passing this clip's own Samples() works: the copy exists before
// Clear empties the member.
void AudioClip::SetSamples(std::vector<float> samples, int sampleRate, int channels) {
    Clear();
    if (sampleRate <= 0) {
        Log::Error("AudioClip '" + Name() + "': sample rate must be above 0, got " + std::to_string(sampleRate));
        return;
    }
    if (channels != 1 && channels != 2) {
        Log::Error("AudioClip '" + Name() + "': a clip is mono or stereo, got " + std::to_string(channels) +
                   " channels");
        return;
    }
    // Only stereo can fail here, for example with 5 samples; a partial frame would make FrameCount
    // round down.
    if (samples.size() % static_cast<std::size_t>(channels) != 0) {
        Log::Error("AudioClip '" + Name() + "': " + std::to_string(samples.size()) +
                   " samples are not whole stereo frames");
        return;
    }
    m_samples = std::move(samples);
    m_sampleRate = sampleRate;
    m_channels = channels;
}

bool AudioClip::Generate(const ToneSettings& tone) {
    Clear();
    if (const std::string problem = ToneProblem(tone); !problem.empty()) {
        Log::Error("AudioClip '" + Name() + "': tone " + problem);
        return false;
    }
    m_samples = MakeTone(tone);
    m_sampleRate = tone.sampleRate;
    return true;
}

bool AudioClip::LoadFile(const std::filesystem::path& file) {
    Clear();
    SoundData sound;
    std::string error;
    // Decodes into a local, so whatever a failed read leaves behind does not reach the clip.
    if (!ReadSoundFile(file, sound, error)) {
        Log::Error("AudioClip '" + Name() + "': cannot load " + file.generic_string() + ": " + error +
                   "; it stays silent");
        return false;
    }
    m_samples = std::move(sound.samples);
    m_sampleRate = sound.sampleRate;
    m_channels = sound.channels;
    return true;
}

void AudioClip::Read(const AssetReader& reader) {
    Clear();
    const bool hasFile = reader.Has("file");
    const bool hasTone = reader.Has("tone");
    // Equal flags mean both keys or neither. With both, the error is placed on "tone"; with
    // neither, on "file".
    if (hasFile == hasTone) {
        reader.Error(hasFile ? "tone" : "file", hasFile ? "give either \"file\" or \"tone\", not both"
                                                        : "an AudioClip needs \"file\" (a sound file) or \"tone\"");
        return;
    }

    if (hasFile) {
        const std::string name = reader.String("file");
        if (name.empty()) {
            reader.Error("file", "expected the name of a sound file");
            return;
        }
        // Clips live with their JSON: a path may go down into folders, never
        // out of the folder or to somewhere else on the disk.
        const std::filesystem::path relative(name);
        // Tests for any root, not just an absolute path, because on Windows "C:x.ogg" has a drive
        // but is still relative.
        if (relative.has_root_path()) {
            reader.Error("file", "\"" + name + "\" is an absolute path; name the file relative to this file's folder");
            return;
        }
        // Normalising folds inner steps, so ".." can remain only at the front and checking the
        // first part is enough: "a/../b.ogg" becomes "b.ogg" and passes, "a/../../b.ogg" becomes
        // "../b.ogg" and is refused.
        const std::filesystem::path normal = relative.lexically_normal();
        if (normal.empty() || *normal.begin() == "..") {
            reader.Error("file", "\"" + name + "\" leaves this file's folder; clips must lie in it or below it");
            return;
        }
        const std::filesystem::path file = std::filesystem::path(reader.SourceName()).parent_path() / normal;
        SoundData sound;
        std::string error;
        if (!ReadSoundFile(file, sound, error)) {
            // Logged directly, not through reader.Error, so that a missing sound does not count as
            // a failed load.
            Log::Error(std::string(reader.SourceName()) + ": AudioClip '" + std::string(reader.AssetName()) +
                       "': cannot load " + file.generic_string() + ": " + error + "; the game plays on without it");
            return;
        }
        m_samples = std::move(sound.samples);
        m_sampleRate = sound.sampleRate;
        m_channels = sound.channels;
        return;
    }

    const AssetReader tone = reader.Object("tone");
    if (!tone.Database()) return; // not an object: already reported
    // The struct's own defaults are passed as the fallbacks, which keeps JSON tones and tones made
    // in code alike.
    ToneSettings settings;
    settings.frequency = tone.Float("frequency", settings.frequency);
    settings.chord = tone.FloatArray("chord");
    settings.duration = tone.Float("duration", settings.duration);
    settings.attack = tone.Float("attack", settings.attack);
    settings.release = tone.Float("release", settings.release);
    settings.sweep = tone.Float("sweep", settings.sweep);
    settings.amplitude = tone.Float("amplitude", settings.amplitude);
    settings.sampleRate = tone.Int("sampleRate", settings.sampleRate);
    if (const std::string shape = tone.String("shape", "sine"); !ParseShape(shape, settings.shape)) {
        tone.Error("shape", "expected \"sine\", \"square\" or \"noise\", got \"" + shape + "\"");
        return;
    }
    if (const std::string problem = ToneProblem(settings); !problem.empty()) {
        // Splits "sweep: must be above 0, got 0" into the key "sweep" and the reason. Every
        // ToneProblem message must therefore start with a key, a colon and one space.
        const std::size_t colon = problem.find(':');
        tone.Error(problem.substr(0, colon), problem.substr(colon + 2));
        return;
    }
    m_samples = MakeTone(settings);
    m_sampleRate = settings.sampleRate;
}

} // namespace eng
