#pragma once
// Sound files through libsndfile: Ogg Vorbis, WAV (PCM, float), FLAC and the
// other formats it reads, decoded whole into interleaved floats.
#include <cstddef>
#include <filesystem>
#include <string>
#include <vector>

struct sf_private_tag; // libsndfile's SNDFILE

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

// Writes a 16-bit PCM WAV file block by block as sound is made (samples
// beyond full scale are clipped). The file is complete once Close succeeds.
class WavWriter {
public:
    WavWriter() = default;
    ~WavWriter(); // closes, ignoring failures
    WavWriter(const WavWriter&) = delete;
    WavWriter& operator=(const WavWriter&) = delete;

    // Creates (or replaces) the file. False with a reason that does not name
    // the file when it cannot be created.
    bool Open(const std::filesystem::path& file, int channels, int sampleRate, std::string& error);
    bool IsOpen() const { return m_file != nullptr; }
    // Appends `frames` interleaved frames. A failure is kept for Close;
    // later writes are dropped.
    void Write(const float* interleaved, std::size_t frames);
    // Finishes the file. False with the first failure's reason (a write that
    // did not fit, a header that could not be finished).
    bool Close(std::string& error);
    // Frames written so far.
    std::size_t Frames() const { return m_frames; }

private:
    sf_private_tag* m_file = nullptr;
    int m_channels = 0;
    std::size_t m_frames = 0;
    std::string m_error;
};

} // namespace eng
