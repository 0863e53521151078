#pragma once
// Sound files through libsndfile: Ogg Vorbis, WAV (PCM, float), FLAC and the
// other formats it reads, decoded whole into interleaved floats.
#include <filesystem>
#include <string>
#include <vector>

namespace eng {

struct SoundData {
    std::vector<float> samples; // interleaved, `channels` per frame
    int channels = 0;           // 1 or 2: more are mixed down to mono
    int sampleRate = 0;
};

// Longest file decoded, in frames per channel: 20 minutes at 48 kHz.
inline constexpr long long kMaxSoundFrames = 20LL * 60 * 48000;

// Reads and decodes a whole file. Samples that are not finite become 0. On
// failure returns false and sets `error` to a short reason that does not
// name the file ("cannot open the file", "not a sound file libsndfile
// reads: ..."); `out` is then empty.
bool ReadSoundFile(const std::filesystem::path& file, SoundData& out, std::string& error);

// Writes 16-bit PCM WAV. Returns false with a reason (not naming the file)
// when the file cannot be created or written.
bool WriteWavFile(const std::filesystem::path& file, const std::vector<float>& interleaved, int channels,
                  int sampleRate, std::string& error);

} // namespace eng
