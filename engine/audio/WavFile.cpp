/*
 * Turns the bytes of a RIFF/WAVE file into one mono float track. ReadWavFile loads the whole file
 * into memory and passes it to DecodeWav, which walks the chunk list, noting only the format and
 * where the sample bytes lie, then checks the format and last converts and averages the samples.
 * Because the walk ends before anything is decoded, the fmt and data chunks may come in either
 * order. The byte helpers test no bounds, so their callers check sizes first.
 */
#include "engine/audio/WavFile.h"

#include <bit>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <sstream>

namespace eng {
namespace {

constexpr std::uint16_t kFormatPcm = 1;
constexpr std::uint16_t kFormatFloat = 3;
constexpr std::uint16_t kFormatExtensible = 0xFFFE;

std::uint16_t U16(std::string_view b, std::size_t at) {
    // The bytes go through unsigned char because a plain char may be signed and would smear its
    // sign bit over the high byte. Low byte first: 0x44 0xAC gives 0xAC44, which is 44100.
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) | (static_cast<unsigned char>(b[at + 1]) << 8));
}

std::uint32_t U32(std::string_view b, std::size_t at) {
    return static_cast<std::uint32_t>(U16(b, at)) | (static_cast<std::uint32_t>(U16(b, at + 2)) << 16);
}

struct Format {
    std::uint16_t code = 0;
    std::uint16_t channels = 0;
    std::uint32_t sampleRate = 0;
    std::uint16_t bits = 0;
};

bool ReadFormat(std::string_view chunk, Format& f, std::string& error) {
    if (chunk.size() < 16) {
        error = "the fmt chunk is too short";
        return false;
    }
    f.code = U16(chunk, 0);
    f.channels = U16(chunk, 2);
    f.sampleRate = U32(chunk, 4);
    f.bits = U16(chunk, 14);
    if (f.code == kFormatExtensible) {
        // The real format code sits in bytes 24 and 25, so 26 bytes are the least that can be
        // read.
        if (chunk.size() < 26) {
            error = "the extensible fmt chunk is too short";
            return false;
        }
        f.code = U16(chunk, 24); // first two bytes of the sub-format GUID
    }
    return true;
}

} // namespace

bool DecodeWav(std::string_view bytes, WavData& out, std::string& error) {
    if (bytes.size() < 12 || bytes.substr(0, 4) != "RIFF" || bytes.substr(8, 4) != "WAVE") {
        error = "not a RIFF/WAVE file";
        return false;
    }
    Format format;
    bool haveFormat = false;
    std::string_view data;
    bool haveData = false;
    // A tail shorter than an 8-byte chunk header ends the walk without an error.
    for (std::size_t at = 12; at + 8 <= bytes.size();) {
        const std::string_view id = bytes.substr(at, 4);
        const std::uint32_t size = U32(bytes, at + 4);
        at += 8;
        // Compares with what is left instead of adding size to at, so a huge claimed size cannot
        // wrap around.
        if (size > bytes.size() - at) {
            error = "the '" + std::string(id) + "' chunk runs past the end of the file";
            return false;
        }
        const std::string_view chunk = bytes.substr(at, size);
        if (id == "fmt ") {
            if (!ReadFormat(chunk, format, error)) return false;
            haveFormat = true;
        } else if (id == "data") {
            // A later data chunk replaces an earlier one.
            data = chunk;
            haveData = true;
        }
        // Chunks are padded to an even length: a 5-byte chunk moves on by 6.
        at += size + (size & 1u);
    }
    if (!haveFormat) {
        error = "no fmt chunk";
        return false;
    }
    if (!haveData) {
        error = "no data chunk";
        return false;
    }
    const bool pcm16 = format.code == kFormatPcm && format.bits == 16;
    const bool float32 = format.code == kFormatFloat && format.bits == 32;
    if (!pcm16 && !float32) {
        error = "unsupported sample format: " +
                std::string(format.code == kFormatPcm     ? "PCM"
                            : format.code == kFormatFloat ? "float"
                                                          : "format code " + std::to_string(format.code)) +
                " " + std::to_string(format.bits) + "-bit (PCM 16-bit and float 32-bit are supported)";
        return false;
    }
    if (format.channels == 0) {
        error = "no channels";
        return false;
    }
    // The upper bound also keeps the cast to int below in range.
    if (format.sampleRate == 0 || format.sampleRate > 768000) {
        error = "bad sample rate " + std::to_string(format.sampleRate);
        return false;
    }

    const std::size_t bytesPerSample = format.bits / 8;
    const std::size_t frameBytes = bytesPerSample * format.channels;
    // Drops a partial frame at the end: 10 bytes of 16-bit stereo, 4 bytes a frame, make 2 frames.
    // The channel check above keeps the divisor from being 0.
    const std::size_t frames = data.size() / frameBytes;
    out.sampleRate = static_cast<int>(format.sampleRate);
    out.samples.assign(frames, 0.0f);
    for (std::size_t i = 0; i < frames; ++i) {
        float sum = 0.0f;
        for (std::size_t c = 0; c < format.channels; ++c) {
            const std::size_t at = i * frameBytes + c * bytesPerSample;
            float v;
            if (pcm16) {
                // The cast to int16_t restores the sign: 0x8000 is -32768 and becomes -1.0, while
                // 0x7FFF stays just under 1.
                v = static_cast<float>(static_cast<std::int16_t>(U16(data, at))) / 32768.0f;
            } else {
                v = std::bit_cast<float>(U32(data, at));
                // One NaN or infinity would spoil the whole frame's average, so it counts as
                // silence.
                if (!std::isfinite(v)) v = 0.0f;
            }
            sum += v;
        }
        out.samples[i] = sum / static_cast<float>(format.channels);
    }
    return true;
}

bool ReadWavFile(const std::filesystem::path& file, WavData& out, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot open the file";
        return false;
    }
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) {
        error = "cannot read the file";
        return false;
    }
    return DecodeWav(text.view(), out, error);
}

} // namespace eng
