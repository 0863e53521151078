#include "engine/audio/SoundFile.h"

#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <system_error>

namespace eng {
namespace {

struct Closer {
    void operator()(SNDFILE* f) const { sf_close(f); }
};
using FileHandle = std::unique_ptr<SNDFILE, Closer>;

} // namespace

bool ReadSoundFile(const std::filesystem::path& file, SoundData& out, std::string& error) {
    out = {};
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) {
        error = std::filesystem::exists(file, ec) ? "not a file" : "cannot open the file";
        return false;
    }
    SF_INFO info{};
    FileHandle sound(sf_open(file.c_str(), SFM_READ, &info));
    if (!sound) {
        error = std::string("not a sound file libsndfile reads: ") + sf_strerror(nullptr);
        return false;
    }
    if (info.channels <= 0 || info.samplerate <= 0) {
        error = "no channels or no sample rate";
        return false;
    }
    if (info.frames > kMaxSoundFrames) {
        error = "longer than 20 minutes at 48 kHz";
        return false;
    }

    // The header's frame count is a hint: a damaged file may hold fewer.
    const std::size_t channels = static_cast<std::size_t>(info.channels);
    std::vector<float> read;
    read.reserve(static_cast<std::size_t>(std::max<sf_count_t>(info.frames, 0)) * channels);
    constexpr sf_count_t kBlock = 4096;
    std::vector<float> block(static_cast<std::size_t>(kBlock) * channels);
    for (;;) {
        const sf_count_t got = sf_readf_float(sound.get(), block.data(), kBlock);
        if (got <= 0) break;
        read.insert(read.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(got) * info.channels);
        if (static_cast<long long>(read.size() / channels) > kMaxSoundFrames) {
            error = "longer than 20 minutes at 48 kHz";
            return false;
        }
    }
    if (sf_error(sound.get()) != SF_ERR_NO_ERROR) {
        error = std::string("cannot decode: ") + sf_strerror(sound.get());
        return false;
    }
    if (read.empty()) {
        error = "no samples";
        return false;
    }
    for (float& v : read)
        if (!std::isfinite(v)) v = 0.0f;

    out.sampleRate = info.samplerate;
    if (channels <= 2) {
        out.channels = static_cast<int>(channels);
        out.samples = std::move(read);
        return true;
    }
    const std::size_t frames = read.size() / channels;
    out.channels = 1;
    out.samples.resize(frames);
    for (std::size_t i = 0; i < frames; ++i) {
        float sum = 0.0f;
        for (std::size_t c = 0; c < channels; ++c) sum += read[i * channels + c];
        out.samples[i] = sum / static_cast<float>(channels);
    }
    return true;
}

bool WriteWavFile(const std::filesystem::path& file, const std::vector<float>& interleaved, int channels,
                  int sampleRate, std::string& error) {
    if (channels <= 0 || sampleRate <= 0) {
        error = "no channels or no sample rate";
        return false;
    }
    SF_INFO info{};
    info.channels = channels;
    info.samplerate = sampleRate;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    FileHandle sound(sf_open(file.c_str(), SFM_WRITE, &info));
    if (!sound) {
        error = sf_strerror(nullptr);
        return false;
    }
    // Clip rather than wrap samples beyond full scale.
    sf_command(sound.get(), SFC_SET_CLIPPING, nullptr, SF_TRUE);
    const sf_count_t frames = static_cast<sf_count_t>(interleaved.size() / static_cast<std::size_t>(channels));
    if (sf_writef_float(sound.get(), interleaved.data(), frames) != frames) {
        error = std::string("cannot write: ") + sf_strerror(sound.get());
        return false;
    }
    if (sf_close(sound.release()) != 0) {
        error = "cannot finish the file";
        return false;
    }
    return true;
}

} // namespace eng
