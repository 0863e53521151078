#pragma once
// Reads RIFF/WAVE data: PCM 16-bit or IEEE float 32-bit samples (plain or
// WAVE_FORMAT_EXTENSIBLE headers), any channel count, mixed down to mono
// floats in [-1, 1]. Chunks other than "fmt " and "data" are skipped.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace eng {

struct WavData {
    std::vector<float> samples; // mono
    int sampleRate = 0;
};

// Decodes the bytes of a whole WAV file. On failure returns false and sets
// `error` to a short reason ("not a RIFF/WAVE file", "unsupported sample
// format: PCM 24-bit"); `out` is then unspecified.
bool DecodeWav(std::string_view bytes, WavData& out, std::string& error);
// Reads and decodes a file; the reason for a failure names nothing but the
// problem (callers add the file name).
bool ReadWavFile(const std::filesystem::path& file, WavData& out, std::string& error);

} // namespace eng
