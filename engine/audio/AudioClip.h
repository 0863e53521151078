#pragma once
// A sound to play: float samples at a sample rate, mono or stereo
// (interleaved), owned by the clip.
//
// Authored as a sound file named relative to the folder of the JSON file
// that names it
//     {"type": "AudioClip", "name": "music_x", "file": "music/x.ogg"}
// (Ogg Vorbis, WAV, FLAC: what libsndfile reads; mono and stereo files keep
// their channels, files with more are mixed down to mono), or as a
// generated placeholder tone (always mono)
//     {"type": "AudioClip", "name": "bubble_1",
//      "tone": {"frequency": 880, "duration": 0.15, "shape": "sine",
//               "attack": 0.005, "release": 0.05, "sweep": 1.5}}
// (see ToneSettings for every key). The samples are decoded or made when the
// asset is read, never while playing.
//
// A file that is missing or cannot be decoded logs an error naming the clip
// and the file, and leaves the clip empty (Length() 0, sources do not play
// it); the load goes on and does not count it, so the game plays on without
// that sound. Authoring mistakes are counted against the load: an absolute
// path or one that leaves the JSON file's folder (`..`), both "file" and
// "tone", a bad tone key.
#include "engine/assets/DataAsset.h"

#include <cstddef>
#include <filesystem>
#include <vector>

namespace eng {

enum class ToneShape { Sine, Square, Noise };

// A generated tone: the base frequency and the chord frequencies sound
// together, each gliding by the factor `sweep` over the duration (1: steady,
// 2: up an octave), under a linear attack/release envelope. Noise is a
// random level held for half a period of each frequency, so its frequency
// sets its brightness. Deterministic: the same settings give the same samples.
struct ToneSettings {
    float frequency = 440.0f; // Hz, > 0
    std::vector<float> chord; // more frequencies sounded with it, Hz, > 0
    float duration = 0.1f;    // seconds, > 0 and at most kMaxToneDuration
    ToneShape shape = ToneShape::Sine;
    float attack = 0.005f;  // seconds from silence to full level, >= 0
    float release = 0.05f;  // seconds from full level to silence at the end, >= 0
    float sweep = 1.0f;     // end frequency / start frequency, > 0
    float amplitude = 0.8f; // peak level, 0 to 1
    int sampleRate = 44100; // 8000 to 192000
};

class AudioClip final : public DataAsset {
public:
    static constexpr float kMaxToneDuration = 30.0f;

    AudioClip() = default;
    // Voices still playing the clip end with it.
    ~AudioClip() override;

    // Interleaved: Channels() samples per frame.
    const std::vector<float>& Samples() const { return m_samples; }
    int Channels() const { return m_channels; }
    std::size_t FrameCount() const { return m_samples.size() / static_cast<std::size_t>(m_channels); }
    int SampleRate() const { return m_sampleRate; }
    // Seconds; 0 for an empty clip.
    double Length() const;
    bool IsEmpty() const { return m_samples.empty(); }

    // Replaces the samples (clips made in code), interleaved when stereo. A
    // sample rate that is not positive, a channel count other than 1 or 2, or
    // a sample count that is not a whole number of frames logs an error and
    // leaves the clip empty.
    void SetSamples(std::vector<float> samples, int sampleRate, int channels = 1);
    // Replaces the samples with the tone. Bad settings log an error naming the
    // clip and the setting, and leave the clip empty; returns false then.
    bool Generate(const ToneSettings& tone);
    // Replaces the samples with the sound file's. A file that cannot be read
    // logs an error naming it and leaves the clip empty; returns false then.
    bool LoadFile(const std::filesystem::path& file);

    void Read(const AssetReader& reader) override;

private:
    // Empties the clip, telling the audio output first.
    void Clear();

    std::vector<float> m_samples;
    int m_sampleRate = 44100;
    int m_channels = 1;
};

} // namespace eng
