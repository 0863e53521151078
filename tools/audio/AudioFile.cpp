/*
 * Moves a Signal to and from disk through libsndfile. In both directions the handle sits in a
 * SndfilePtr, so an early return still closes it, and a failure returns false with the path and a
 * reason in error. WriteOgg rejects an unusable shape before it touches the disk; ReadAudio checks
 * the header before it sizes the buffer from it.
 */
#include "tools/audio/AudioFile.h"

#include <sndfile.h>

#include <memory>
#include <system_error>

namespace tools::audio {
namespace {

struct CloseSndfile {
    void operator()(SNDFILE* f) const { sf_close(f); }
};
using SndfilePtr = std::unique_ptr<SNDFILE, CloseSndfile>;

} // namespace

bool WriteOgg(const std::filesystem::path& file, const Signal& s, double quality, std::string& error) {
    if (s.channels < 1 || s.channels > 2 || s.Frames() == 0) {
        error = file.generic_string() + ": nothing to write (" + std::to_string(s.channels) + " channels, " +
                std::to_string(s.Frames()) + " frames)";
        return false;
    }
    std::error_code ec;
    // The error code keeps create_directories from throwing; a folder that could not be made shows
    // up as the failed open below.
    if (file.has_parent_path()) std::filesystem::create_directories(file.parent_path(), ec);
    SF_INFO info{};
    info.samplerate = s.sampleRate;
    info.channels = s.channels;
    info.format = SF_FORMAT_OGG | SF_FORMAT_VORBIS;
    SndfilePtr out(sf_open(file.c_str(), SFM_WRITE, &info));
    if (!out) {
        error = file.generic_string() + ": cannot be written (" + sf_strerror(nullptr) + ")";
        return false;
    }
    // The quality must be set before the first samples are written, because the Vorbis encoder is
    // set up with it then.
    sf_command(out.get(), SFC_SET_VBR_ENCODING_QUALITY, &quality, sizeof(quality));
    const auto frames = static_cast<sf_count_t>(s.Frames());
    if (sf_writef_float(out.get(), s.samples.data(), frames) != frames) {
        error = file.generic_string() + ": writing failed (" + sf_strerror(out.get()) + ")";
        return false;
    }
    // Closing flushes the last encoded data, so its result counts. release() gives up ownership
    // first, or the deleter would close the handle a second time.
    if (sf_close(out.release()) != 0) {
        error = file.generic_string() + ": closing failed";
        return false;
    }
    return true;
}

bool ReadAudio(const std::filesystem::path& file, Signal& s, std::string& error) {
    SF_INFO info{};
    SndfilePtr in(sf_open(file.c_str(), SFM_READ, &info));
    if (!in) {
        error = file.generic_string() + ": cannot be read (" + sf_strerror(nullptr) + ")";
        return false;
    }
    if (info.channels < 1 || info.channels > 2 || info.samplerate <= 0 || info.frames <= 0) {
        error = file.generic_string() + ": " + std::to_string(info.channels) + " channels, " +
                std::to_string(info.frames) + " frames at " + std::to_string(info.samplerate) +
                " Hz (a clip has 1 or 2 channels and some frames)";
        return false;
    }
    s.channels = info.channels;
    s.sampleRate = info.samplerate;
    s.samples.assign(static_cast<std::size_t>(info.frames) * static_cast<std::size_t>(info.channels), 0.0f);
    const sf_count_t got = sf_readf_float(in.get(), s.samples.data(), info.frames);
    // The header's frame count is only a promise, so the buffer shrinks to what was decoded: 44000
    // of 44100 stereo frames leave 88000 floats.
    s.samples.resize(static_cast<std::size_t>(got) * static_cast<std::size_t>(info.channels));
    if (got <= 0) {
        error = file.generic_string() + ": no samples could be decoded";
        return false;
    }
    return true;
}

} // namespace tools::audio
