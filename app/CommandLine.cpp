/*
 * Turns the program's arguments into an Options value or a one-line error, and matches the name of
 * a puzzle object against a list of asset names. ParseCommandLine walks the arguments once, checks
 * each value as it is read and stops at the first error. Once the whole line is read,
 * CheckCombination looks at how the flags fit together, since they may come in any order. Callers
 * must look at the error before using the options, which are only partly filled after a failure.
 * ResolveObjectName is a separate step, because it needs asset names that parsing does not have.
 */
#include "app/CommandLine.h"

#include "engine/base/Language.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdlib>
#include <utility>

namespace app {
namespace {

// Accepts the text only when the number uses all of it, so "12" passes while "12x", " 12" and
// "+12" fail. A number too large for T also fails, and on an error from from_chars out keeps its
// old value. After trailing text, however, out already holds the leading number, so callers must
// go by the result.
template <class T>
bool ParseNumber(const std::string& text, T& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && !text.empty();
}

// Ignores case in the name only, so the suffix must be passed in lower case. The name must be
// longer than the suffix: "a.WAV" passes for ".wav", but ".wav" alone has no base name and fails.
bool EndsWith(const std::string& name, const std::string& suffix) {
    if (name.size() <= suffix.size()) return false;
    std::string end = name.substr(name.size() - suffix.size());
    for (char& c : end) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return end == suffix;
}

// The length test comes first because substr would throw if size() - 4 wrapped around on a shorter
// name. A bare ".png" is refused too.
bool EndsWithPng(const std::string& name) {
    if (name.size() <= 4) return false;
    std::string end = name.substr(name.size() - 4);
    for (char& c : end) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return end == ".png";
}

// The cast to unsigned char is needed because tolower is undefined for negative char values, which
// bytes outside ASCII can be.
std::string Lower(std::string text) {
    for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return text;
}

// The name without the prefix all authored objects share.
std::string ShortObjectName(const std::string& name) {
    // The prefix is looked for in a lower-case copy but cut from the original, so "Object_House"
    // gives "House" with its capitals kept. Callers that compare names lower the result
    // themselves.
    const std::string prefix = kObjectPrefix;
    return Lower(name).starts_with(prefix) ? name.substr(prefix.size()) : name;
}

// Edits (insert, delete, replace a letter) from a to b.
std::size_t EditDistance(const std::string& a, const std::string& b) {
    // One row of the usual distance table is enough, as each row depends only on the one before
    // it. It starts as the cost of building the first j letters of b from nothing. For "hose" and
    // "house" it goes from 0 1 2 3 4 5 to 1 0 1 2 3 4 after the "h", and ends with 1 in the last
    // place.
    std::vector<std::size_t> row(b.size() + 1);
    for (std::size_t j = 0; j <= b.size(); ++j) row[j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        // Keeps the previous row's value up and to the left, which the write to row[j] would
        // otherwise destroy before the next column needs it.
        std::size_t diagonal = row[0];
        row[0] = i;
        for (std::size_t j = 1; j <= b.size(); ++j) {
            const std::size_t up = row[j];
            // The three choices are deleting a letter of a, inserting a letter of b, and replacing
            // one, which costs nothing when the letters are equal.
            row[j] = std::min({row[j] + 1, row[j - 1] + 1, diagonal + (a[i - 1] == b[j - 1] ? 0 : 1)});
            diagonal = up;
        }
    }
    return row[b.size()];
}

// The rules between flags, once every flag is read; the first broken one.
std::string CheckCombination(const Options& o) {
    // Help and version win over every rule below, so "--help --sway" gives no error here.
    if (o.help || o.version) return {};
    for (const auto& [flag, name] : {std::pair{"--screenshot", &o.screenshot}, std::pair{"--gallery", &o.gallery}})
        if (!name->empty() && !EndsWithPng(*name))
            return std::string(flag) + " writes a PNG picture: the file name must end in .png, got '" + *name + "'";
    // Empty strings and zero counts mean that a flag was not given, which is how the rules below
    // tell. This works because the parser refuses empty values and a zero for --session or
    // --chain.
    if (!o.audioOut.empty() && !EndsWith(o.audioOut, ".wav"))
        return "--audio-out writes a WAV file: the file name must end in .wav, got '" + o.audioOut + "'";
    if (!o.audioOut.empty() && o.noAudio) return "--audio-out and --no-audio cannot be used together";
    if (!o.audioOut.empty() && !o.headless) return "--audio-out needs --headless";
    if (!o.model.empty() && !o.object.empty()) return "--model and --object cannot be used together";
    if (!o.gallery.empty() && !o.screenshot.empty()) return "--gallery and --screenshot cannot be used together";
    if (!o.gallery.empty() && o.autoplay) return "--gallery and --autoplay cannot be used together";
    if (!o.screenshot.empty() && !o.headless) return "--screenshot needs --headless";
    if (!o.gallery.empty() && !o.headless) return "--gallery needs --headless";
    if (o.autoplay && !o.headless) return "--autoplay needs --headless";
    // The order of the rules decides which message a user sees when several are broken, and later
    // rules lean on earlier ones. From here on, for example, a session is known to have autoplay.
    if (o.session > 0 && !o.autoplay) return "--session needs --autoplay";
    if (o.session > 0 && (!o.model.empty() || !o.object.empty() || o.chain > 0 || !o.screenshot.empty()))
        return "--session plays from a cold start: it cannot be used with --model, --object, --chain or --screenshot";
    // A session picks its own puzzles from the menu, so it is the one case where autoplay needs
    // neither a model nor an object.
    if (o.autoplay && o.session == 0 && o.model.empty() && o.object.empty())
        return "--autoplay needs --model FILE, --object NAME or --session N";
    if (o.sway && !o.autoplay) return "--sway needs --autoplay";
    if (o.moment == kPanelMoment && o.screenshot.empty()) return "--moment panel needs --screenshot FILE.png";
    if (o.moment == kPanelMoment && o.autoplay)
        return "--moment panel is a picture of the hand panel, taken without --autoplay";
    // This catches a scene named outright with nothing to play in it. A gallery is let through.
    if (o.scene == "Main" && o.model.empty() && o.object.empty() && o.gallery.empty())
        return "--scene Main needs --model FILE or --object NAME: the puzzle scene plays one";
    // The panel moment has had its own two rules above, as it must be used without autoplay. The
    // other moments follow a completion, which takes the scripted player to reach.
    if (!o.moment.empty() && o.moment != kPanelMoment && (o.screenshot.empty() || !o.autoplay))
        return "--moment needs --screenshot FILE.png and --autoplay";
    if (o.chain > 0 && !o.autoplay) return "--chain needs --autoplay";
    // A model file has no place in the list of objects, so --chain with --model stops here.
    if (o.chain > 0 && o.object.empty()) return "--chain needs --object NAME: the chain follows the list of objects";
    if (o.chain > 0 && !o.screenshot.empty()) return "--chain and --screenshot cannot be used together";
    return {};
}

} // namespace

// Neighbouring literals join into one string that ends in a newline. The defaults and ranges in it
// are typed by hand, such as 90 frames, 1280x720 and 30 to 110 degrees, so a change to Options or
// to the limits in the header must be repeated here.
std::string Usage() {
    return "usage: pelmora [options]\n"
           "  --help              show this help and exit\n"
           "  --version           show the version and exit\n"
           "  --headless          no window, no audio device, fixed frame time\n"
           "  --no-audio          no sound, even when there is an audio device\n"
           "  --audio-out FILE.wav  with --headless: render the sound of every frame and write it\n"
           "                      to a WAV file (48 kHz stereo)\n"
           "  --scene NAME        scene to start in (default Load)\n"
           "  --frames N          frames to run when headless (default 90)\n"
           "  --seed N            seed of the random numbers (default 1)\n"
           "  --data-dir DIR      where saved progress lives\n"
           "                      (default $XDG_DATA_HOME/pelmora or ~/.local/share/pelmora)\n"
           "  --assets DIR        authored data to load (default: the game's assets folder)\n"
           "  --model FILE        play a model file (glTF .gltf/.glb or OBJ); starts the puzzle scene\n"
           "  --object NAME       play an authored puzzle object (house or object_house; a wrong\n"
           "                      name lists them all); starts the puzzle scene\n"
           "  --autoplay          with --headless and --model or --object: a scripted player\n"
           "                      solves the puzzle\n"
           "  --sway              with --autoplay: the head sways a little, as in a headset\n"
           "  --chain N           with --autoplay --object: N puzzles in a row, each followed by\n"
           "                      the portal or the end sequence and the next object\n"
           "  --session N         with --autoplay: a whole session from a cold start through the\n"
           "                      simulated controllers: the menu, N puzzles chosen from it, quit\n"
           "  --pack N            the menu shows the pack at place N (0 the first; pictures too)\n"
           "  --validate-content  check everything the game loads; exit 0 when all is sound\n"
           "  --gallery FILE.png  with --headless: every object complete, in a labelled grid\n"
           "  --screenshot FILE.png  with --headless: render the player's view and exit\n"
           "  --width W --height H  size of the screenshot (default 1280x720)\n"
           "  --seconds S         seconds of fixed-step play before the screenshot (default 0)\n"
           "  --moment M          with --autoplay --screenshot: the picture at a moment after the\n"
           "                      completion: complete, fireworks, portal (a new object) or end\n"
           "                      (an object solved before; the puzzle is solved twice if need be);\n"
           "                      panel (with --screenshot alone): the hand panel open, a button\n"
           "                      pointed at, in the scene played\n"
           "  --fov DEG           vertical field of view of the desktop view and the pictures,\n"
           "                      30 to 110 degrees (default 65)\n"
           "  --language L        the texts in en, pt or es (default: the desktop's language,\n"
           "                      from LC_ALL, LC_MESSAGES or LANG; English for any other)\n";
}

// Compares short names in lower case and returns the asset's name exactly as it stands in known,
// not as it was typed: "House" can give "object_house". If two assets differ only in case, the
// first in the list wins.
std::string ResolveObjectName(const std::string& given, const std::vector<std::string>& known, std::string& error) {
    error.clear();
    const std::string wanted = Lower(ShortObjectName(given));
    // Both sides lose the prefix, but the asset must have it. An asset called just "house" is not
    // an object and cannot match.
    for (const std::string& name : known)
        if (Lower(name).starts_with(kObjectPrefix) && Lower(ShortObjectName(name)) == wanted) return name;
    std::vector<std::string> names;
    for (const std::string& name : known)
        if (Lower(name).starts_with(kObjectPrefix)) names.push_back(ShortObjectName(name));
    // Sorting here gives the full list its order and also settles ties among the suggestions
    // below.
    std::sort(names.begin(), names.end());
    if (names.empty()) {
        error = "No object named '" + given + "': these assets have no objects";
        return {};
    }
    // A typo is a few edits away: those names come first.
    const std::size_t near = std::max<std::size_t>(1, wanted.size() / 3);
    std::vector<std::string> close;
    for (const std::string& name : names)
        if (EditDistance(wanted, Lower(name)) <= near) close.push_back(name);
    // The stable sort puts the nearest name first and leaves names at equal distance in the sorted
    // order they already had.
    std::stable_sort(close.begin(), close.end(), [&](const std::string& a, const std::string& b) {
        return EditDistance(wanted, Lower(a)) < EditDistance(wanted, Lower(b));
    });
    error = "No object named '" + given + "'.";
    auto list = [](const std::vector<std::string>& items) {
        std::string out;
        for (const std::string& item : items) out += (out.empty() ? "" : ", ") + item;
        return out;
    };
    if (!close.empty()) error += " Did you mean " + list(close) + "?";
    error += " The objects are: " + list(names);
    return {};
}

// The arguments must not include the program's own name, which would be reported as an unknown
// option. When a flag is repeated, the later value replaces the earlier one. Reading goes on after
// --help, so a bad flag behind it is still an error.
ParseResult ParseCommandLine(const std::vector<std::string>& args) {
    ParseResult r;
    Options& o = r.options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& out) {
            // Anything that starts with two dashes counts as the next flag, so "--scene
            // --headless" reports a missing value. A single dash is let through, so "--frames -5"
            // reaches the range check and gets its more exact message.
            if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0) {
                r.error = "missing value for " + a;
                return false;
            }
            if (args[i + 1].empty()) {
                r.error = "empty value for " + a;
                return false;
            }
            // Moves the loop's own index, captured by reference, so that the value is not read
            // again as a flag.
            out = args[++i];
            return true;
        };
        std::string v;
        if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--version") {
            o.version = true;
        } else if (a == "--headless") {
            o.headless = true;
        } else if (a == "--no-audio") {
            o.noAudio = true;
        } else if (a == "--audio-out") {
            if (!value(o.audioOut)) return r;
        } else if (a == "--scene") {
            if (!value(o.scene)) return r;
            // Tells an explicit "--scene Load" from the same default.
            o.sceneGiven = true;
        } else if (a == "--gallery") {
            if (!value(o.gallery)) return r;
        } else if (a == "--validate-content") {
            o.validateContent = true;
        } else if (a == "--autoplay") {
            o.autoplay = true;
        } else if (a == "--sway") {
            o.sway = true;
        } else if (a == "--model") {
            if (!value(o.model)) return r;
        } else if (a == "--object") {
            if (!value(o.object)) return r;
        } else if (a == "--frames") {
            if (!value(v)) return r;
            // Needed beside the number, since "--frames 90" would otherwise look the same as no
            // flag at all. Zero frames is accepted.
            o.framesGiven = true;
            if (!ParseNumber(v, o.frames) || o.frames < 0) {
                r.error = "--frames needs a whole number of frames, got '" + v + "'";
                return r;
            }
        } else if (a == "--session") {
            if (!value(v)) return r;
            if (!ParseNumber(v, o.session) || o.session < 1 || o.session > 1000) {
                r.error = "--session needs a number of puzzles from 1 to 1000, got '" + v + "'";
                return r;
            }
        } else if (a == "--pack") {
            if (!value(v)) return r;
            // The default of -1, meaning the pack shown last, cannot be typed, because negative
            // places are refused.
            if (!ParseNumber(v, o.pack) || o.pack < 0 || o.pack > 1000) {
                r.error = "--pack needs the place of a pack from 0, got '" + v + "'";
                return r;
            }
        } else if (a == "--chain") {
            if (!value(v)) return r;
            if (!ParseNumber(v, o.chain) || o.chain < 1 || o.chain > 1000) {
                r.error = "--chain needs a number of puzzles from 1 to 1000, got '" + v + "'";
                return r;
            }
        } else if (a == "--seed") {
            if (!value(v)) return r;
            // The seed is unsigned, and from_chars takes no minus sign for such a type, so "-1"
            // fails instead of wrapping to a huge number.
            if (!ParseNumber(v, o.seed)) {
                r.error = "--seed needs a non-negative whole number, got '" + v + "'";
                return r;
            }
        } else if (a == "--data-dir") {
            if (!value(o.dataDir)) return r;
        } else if (a == "--assets") {
            if (!value(o.assetDir)) return r;
        } else if (a == "--screenshot") {
            if (!value(o.screenshot)) return r;
        } else if (a == "--moment") {
            if (!value(o.moment)) return r;
            if (o.moment != kPanelMoment && std::find(std::begin(kScreenshotMoments), std::end(kScreenshotMoments),
                                                      o.moment) == std::end(kScreenshotMoments)) {
                r.error = "--moment needs one of complete, fireworks, portal, end, panel; got '" + o.moment + "'";
                return r;
            }
        } else if (a == "--width" || a == "--height") {
            if (!value(v)) return r;
            // Both flags share one check by writing through a reference to the field they name.
            // Giving just one leaves the other at its default.
            int& size = a == "--width" ? o.width : o.height;
            o.sizeGiven = true;
            if (!ParseNumber(v, size) || size < 16 || size > 8192) {
                r.error = a + " needs a size from 16 to 8192 pixels, got '" + v + "'";
                return r;
            }
        } else if (a == "--seconds") {
            if (!value(v)) return r;
            char* end = nullptr;
            o.seconds = std::strtod(v.c_str(), &end);
            // The negated comparison also refuses "nan", for which every comparison is false, and
            // the upper limit refuses "inf". A value with text after the number, such as "5s",
            // leaves end short of the terminator.
            if (v.empty() || *end != '\0' || !(o.seconds >= 0) || o.seconds > 3600) {
                r.error = "--seconds needs a time from 0 to 3600, got '" + v + "'";
                return r;
            }
        } else if (a == "--language") {
            if (!value(o.language)) return r;
            // Only checks that the code is known. The options keep the text itself, not the parsed
            // language.
            if (!eng::ParseLanguage(o.language)) {
                r.error = "--language needs en, pt or es, got '" + o.language + "'";
                return r;
            }
        } else if (a == "--fov") {
            if (!value(v)) return r;
            // Written as a negated range so that "nan" fails too. Both limits are themselves
            // allowed.
            if (!ParseNumber(v, o.fov) || !(o.fov >= kMinFieldOfView && o.fov <= kMaxFieldOfView)) {
                // The casts to int make the message say "30" rather than "30.000000", which
                // to_string gives for a float.
                r.error = "--fov needs a vertical field of view from " + std::to_string(int(kMinFieldOfView)) + " to " +
                          std::to_string(int(kMaxFieldOfView)) + " degrees, got '" + v + "'";
                return r;
            }
        } else {
            r.error = "unknown option '" + a + "'";
            return r;
        }
    }
    // Runs only when every flag was read without error, so a rule between flags never hides a
    // mistake in a single one.
    r.error = CheckCombination(o);
    return r;
}

} // namespace app
