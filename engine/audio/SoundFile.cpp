/*
 * Reads sound files into float samples and writes 16-bit WAV files, both through libsndfile.
 * ReadSoundFile decodes block by block and hands over mono or stereo, mixing more channels down to
 * one. WavWriter takes Open, then any number of Write calls, then Close; a failed Write is
 * remembered and reported by Close.
 */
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

// out is emptied first and filled only once everything has been read, so a failure leaves it
// without samples.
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
        // With no handle to ask, libsndfile gives the error of the last failed open for null.
        error = std::string("not a sound file libsndfile reads: ") + sf_strerror(nullptr);
        return false;
    }
    if (info.channels <= 0 || info.samplerate <= 0) {
        error = "no channels or no sample rate";
        return false;
    }
    // The limit counts frames whatever the file's rate; it also bounds the reservation below.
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
        // Counts frames, not floats: a file of 10000 frames gives 4096, 4096, 1808 and then 0.
        const sf_count_t got = sf_readf_float(sound.get(), block.data(), kBlock);
        if (got <= 0) break;
        read.insert(read.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(got) * info.channels);
        // Checked again because the file may hold more than its header says.
        if (static_cast<long long>(read.size() / channels) > kMaxSoundFrames) {
            error = "longer than 20 minutes at 48 kHz";
            return false;
        }
    }
    // A read gives 0 both at the end and on an error; only this tells them apart.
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
        // The mean, not the sum, so the mix is no louder than its loudest channel: 0.3, 0.6 and 0
        // give 0.3.
        out.samples[i] = sum / static_cast<float>(channels);
    }
    return true;
}

// Closes a file left open, but reports nothing; call Close to learn of a failure.
WavWriter::~WavWriter() {
    if (m_file) sf_close(m_file);
}

// Can be called again: it closes the earlier file and forgets its error and frame count.
bool WavWriter::Open(const std::filesystem::path& file, int channels, int sampleRate, std::string& error) {
    if (m_file) sf_close(m_file);
    m_file = nullptr;
    m_frames = 0;
    m_error.clear();
    if (channels <= 0 || sampleRate <= 0) {
        error = "no channels or no sample rate";
        return false;
    }
    SF_INFO info{};
    info.channels = channels;
    info.samplerate = sampleRate;
    info.format = SF_FORMAT_WAV | SF_FORMAT_PCM_16;
    m_file = sf_open(file.c_str(), SFM_WRITE, &info);
    if (!m_file) {
        error = std::string("cannot create the file: ") + sf_strerror(nullptr);
        return false;
    }
    // Samples beyond full scale are held at the limit instead of wrapping round to the other sign.
    sf_command(m_file, SFC_SET_CLIPPING, nullptr, SF_TRUE);
    m_channels = channels;
    return true;
}

void WavWriter::Write(const float* interleaved, std::size_t frames) {
    // After the first failure later writes are dropped, so the first reason is kept and m_frames
    // counts only blocks written whole.
    if (!m_file || !m_error.empty() || frames == 0) return;
    const sf_count_t written = sf_writef_float(m_file, interleaved, static_cast<sf_count_t>(frames));
    if (written != static_cast<sf_count_t>(frames)) {
        const std::string reason = sf_strerror(m_file);
        m_error = "cannot write the sound (" + reason + "); is the disk full?";
        return;
    }
    m_frames += frames;
}

bool WavWriter::Close(std::string& error) {
    if (!m_file) {
        error = m_error.empty() ? "the file was never opened" : m_error;
        return false;
    }
    // The header's sizes are written on closing: a failure there is a broken file too.
    sf_write_sync(m_file);
    // The handle is gone after this even on failure, so the text below comes from the returned
    // number.
    const int closed = sf_close(m_file);
    m_file = nullptr;
    // An earlier write error goes before one from closing, being the first thing that went wrong.
    if (!m_error.empty()) {
        error = m_error;
        return false;
    }
    if (closed != 0) {
        error = std::string("cannot finish the file: ") + sf_error_number(closed);
        return false;
    }
    return true;
}

} // namespace eng
