#pragma once
// Reading and writing clips with libsndfile: the tool writes Ogg Vorbis, and
// reads back what it wrote (or any file libsndfile knows) to measure it.
#include "tools/audio/Dsp.h"

#include <filesystem>
#include <string>

namespace tools::audio {

// Writes `s` as Ogg Vorbis at `quality` (0 smallest .. 1 best), creating the
// folder. False, with `error` naming the file, when it cannot be written.
bool WriteOgg(const std::filesystem::path& file, const Signal& s, double quality, std::string& error);

// Reads a whole file. False, with `error` naming the file, when it is missing
// or not a sound file libsndfile reads.
bool ReadAudio(const std::filesystem::path& file, Signal& s, std::string& error);

} // namespace tools::audio
