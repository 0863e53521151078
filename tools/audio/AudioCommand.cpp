/*
 * Turns a list of arguments into rendered clips, a level report and, on request, a JSON catalogue.
 * Arguments are fully parsed and clip names checked first, so bad usage returns 2 before any file
 * is touched. Each chosen clip is then rendered, encoded, read back and measured, and the results
 * are gathered for one table by clip and one by family. A failing clip is reported and counted
 * while the rest carry on, and any failure makes the final code 1.
 */
#include "tools/audio/AudioCommand.h"

#include "tools/audio/AudioFile.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

namespace tools::audio {
namespace {

namespace fs = std::filesystem;

constexpr const char* kUsage =
    "usage: pelmora-audio [--out DIR] [--soundfont FILE] [--only NAME,...] [--catalogue FILE] [--list]\n"
    "  renders the game's clips as Ogg Vorbis into DIR (default assets/sounds) and prints their levels\n";

const char* KindName(ClipKind kind) {
    switch (kind) {
    case ClipKind::Music: return "music";
    case ClipKind::Effect: return "effect";
    case ClipKind::Ambience: return "ambience";
    }
    // Reached only by a value outside the enumerators.
    return "?";
}

std::string Db(float amplitude) {
    char text[16];
    std::snprintf(text, sizeof text, "%6.1f", static_cast<double>(ToDecibels(amplitude)));
    return text;
}

std::string Fixed(double value, int decimals) {
    char text[32];
    std::snprintf(text, sizeof text, "%.*f", decimals, value);
    return text;
}

// Longer text passes through uncut, so an overlong name shifts its row and loses nothing.
std::string Padded(std::string text, std::size_t width) {
    if (text.size() < width) text.resize(width, ' ');
    return text;
}

// The recipe is pointed to, not owned, and is read after the render loop has ended. AllClips()
// must therefore keep returning a reference to a list that lasts.
struct Measured {
    const ClipRecipe* recipe;
    Level level;
    double seconds;
    std::uintmax_t bytes;
};

// Lows start at 1 and highs at 0, as linear amplitudes, so the first clip of a family sets both
// ends of the range.
struct FamilyLevels {
    int clips = 0;
    float peak = 0, rmsLow = 1, rmsHigh = 0, loudLow = 1, loudHigh = 0;
    std::uintmax_t bytes = 0;
};

} // namespace

double EncodingQuality(ClipKind kind) {
    switch (kind) {
    case ClipKind::Music: return 0.3;
    case ClipKind::Effect: return 0.4;
    case ClipKind::Ambience: return 0.15;
    }
    return 0.3;
}

// Lists the clips in AllClips() order, with a comma after each but the last. Names and files are
// written without escaping, so they must hold no quotes or backslashes.
std::string CatalogueJson() {
    std::ostringstream json;
    json << "{\"assets\": [\n";
    const auto& clips = AllClips();
    for (std::size_t i = 0; i < clips.size(); ++i)
        json << "    {\"type\": \"AudioClip\", \"name\": \"" << clips[i].name << "\", \"file\": \"" << clips[i].file
             << "\"}" << (i + 1 < clips.size() ? "," : "") << "\n";
    json << "]}\n";
    return json.str();
}

int RunAudioCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    fs::path outDir = "assets/sounds";
    fs::path soundfont = DefaultSoundfont();
    fs::path catalogue;
    std::set<std::string> only;
    bool list = false;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        const bool hasValue = i + 1 < args.size();
        if (a == "--help" || a == "-h") {
            out << kUsage;
            return 0;
        } else if (a == "--list") {
            list = true;
        } else if ((a == "--out" || a == "--soundfont" || a == "--only" || a == "--catalogue") && !hasValue) {
            err << "pelmora-audio: " << a << " needs a value\n" << kUsage;
            return 2;
        } else if (a == "--out") {
            // The branch for a missing value has already returned, so stepping to the next
            // argument stays in range here and in the branches below.
            outDir = args[++i];
        } else if (a == "--soundfont") {
            soundfont = args[++i];
        } else if (a == "--catalogue") {
            catalogue = args[++i];
        } else if (a == "--only") {
            // Empty pieces are dropped and the set removes repeats, so "a,,b,a" selects two clips.
            // A second --only adds to the first.
            std::stringstream names(args[++i]);
            for (std::string name; std::getline(names, name, ',');)
                if (!name.empty()) only.insert(name);
        } else {
            err << "pelmora-audio: unknown argument " << a << "\n" << kUsage;
            return 2;
        }
    }
    for (const std::string& name : only)
        if (!FindClip(name)) {
            err << "pelmora-audio: no clip is named " << name << " (--list names them)\n";
            return 2;
        }

    if (list) {
        for (const ClipRecipe& r : AllClips())
            out << Padded(r.name, 30) << Padded(r.file, 34) << Padded(KindName(r.kind), 9) << r.channels << " ch "
                << Fixed(r.seconds, 2) << " s" << (r.loop ? " loop" : "") << "\n";
        return 0;
    }

    // A soundfont that fails to load does not stop the run; only music clips check Ok(). The
    // context keeps a pointer to this object, so it must live until rendering is done.
    const MusicRenderer music(soundfont);
    const RenderContext context{&music};
    std::vector<Measured> measured;
    int failures = 0;
    for (const ClipRecipe& r : AllClips()) {
        if (!only.empty() && !only.contains(r.name)) continue;
        if (r.kind == ClipKind::Music && !music.Ok()) {
            err << "pelmora-audio: " << r.name << ": " << music.Error() << "\n";
            ++failures;
            continue;
        }
        Signal clip;
        std::string error;
        const fs::path file = outDir / r.file;
        Signal written;
        // The order matters: each step needs the one before it, and the first failure leaves its
        // message in error. Reading the file back means the levels describe the encoded sound and
        // not the signal before compression.
        if (!RenderClip(r, context, clip, error) || !WriteOgg(file, clip, EncodingQuality(r.kind), error) ||
            !ReadAudio(file, written, error)) {
            err << "pelmora-audio: " << error << "\n";
            ++failures;
            continue;
        }
        const Level level = Measure(written);
        std::error_code ec;
        measured.push_back({&r, level, written.Seconds(), fs::file_size(file, ec)});
        // Such a clip stays in the table and counts towards both clips and failures.
        if (level.clipped) {
            err << "pelmora-audio: " << r.name << " reaches full scale once encoded (peak " << Db(level.peak)
                << " dBFS)\n";
            ++failures;
        }
    }

    out << Padded("clip", 30) << Padded("file", 34) << "ch  seconds  peak dBFS  RMS dBFS  loudest dBFS   bytes\n";
    std::map<std::string, FamilyLevels> families;
    // The map sorts by name, so this list keeps families in the order they were first met.
    std::vector<std::string> familyOrder;
    std::uintmax_t total = 0;
    for (const Measured& m : measured) {
        out << Padded(m.recipe->name, 30) << Padded(m.recipe->file, 34) << m.recipe->channels << "   "
            << Padded(Fixed(m.seconds, 3), 9) << Db(m.level.peak) << "     " << Db(m.level.rms) << "    "
            << Db(m.level.loudest) << "       " << m.bytes << "\n";
        // The check has to come before operator[], which inserts the family.
        if (!families.contains(m.recipe->family)) familyOrder.push_back(m.recipe->family);
        FamilyLevels& f = families[m.recipe->family];
        ++f.clips;
        f.peak = std::max(f.peak, m.level.peak);
        f.rmsLow = std::min(f.rmsLow, m.level.rms);
        f.rmsHigh = std::max(f.rmsHigh, m.level.rms);
        f.loudLow = std::min(f.loudLow, m.level.loudest);
        f.loudHigh = std::max(f.loudHigh, m.level.loudest);
        f.bytes += m.bytes;
        total += m.bytes;
    }
    out << "\n"
        << Padded("family", 20) << "clips  peak dBFS   RMS dBFS (low..high)  loudest dBFS (low..high)   bytes\n";
    for (const std::string& name : familyOrder) {
        const FamilyLevels& f = families[name];
        out << Padded(name, 20) << Padded(std::to_string(f.clips), 7) << Db(f.peak) << "    " << Db(f.rmsLow) << " .."
            << Db(f.rmsHigh) << "         " << Db(f.loudLow) << " .." << Db(f.loudHigh) << "          " << f.bytes
            << "\n";
    }
    out << "\nclips=" << measured.size() << " bytes=" << total << " failures=" << failures << "\n";

    if (!catalogue.empty()) {
        // Written even when clips have failed. Binary mode keeps the newlines as they are on each
        // platform.
        std::ofstream file(catalogue, std::ios::binary);
        file << CatalogueJson();
        // Flushing first brings out errors that would otherwise wait in the buffer until the file
        // closes.
        if (!file.flush()) {
            err << "pelmora-audio: " << catalogue.generic_string() << " cannot be written\n";
            ++failures;
        }
    }
    return failures == 0 ? 0 : 1;
}

} // namespace tools::audio
