#pragma once
// The clip rendering command behind the pelmora-audio tool, as functions so
// that tests drive it without a process.
//
//     pelmora-audio [--out DIR] [--soundfont FILE] [--only NAME,...] [--catalogue FILE]
//
// renders every clip (or the named ones) into DIR (default assets/sounds) as
// Ogg Vorbis, reads each file back and prints its peak, RMS and loudest
// 100 ms per clip and per family. --catalogue writes the clips.json that
// names every clip's file. --list prints the clips without rendering.
#include "tools/audio/Clips.h"

#include <filesystem>
#include <ostream>
#include <string>
#include <vector>

namespace tools::audio {

// Vorbis quality a kind is written at (0 smallest .. 1 best).
double EncodingQuality(ClipKind kind);

// The clips.json text naming every clip of AllClips() by its file.
std::string CatalogueJson();

// The command line, without the program name. Returns the exit code: 0 on
// success (also for --help and --list), 1 when a clip cannot be rendered,
// written or clips, 2 on bad usage.
int RunAudioCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace tools::audio
