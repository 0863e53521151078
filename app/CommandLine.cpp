#include "app/CommandLine.h"

#include <charconv>
#include <cstdlib>

namespace app {
namespace {

template <class T>
bool ParseNumber(const std::string& text, T& out) {
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, out);
    return ec == std::errc() && ptr == end && !text.empty();
}

} // namespace

std::string Usage() {
    return "usage: pelmora [options]\n"
           "  --help              show this help and exit\n"
           "  --version           show the version and exit\n"
           "  --headless          no window, no audio device, fixed frame time\n"
           "  --scene NAME        scene to start in (default Load)\n"
           "  --frames N          frames to run when headless (default 90)\n"
           "  --seed N            seed of the random numbers (default 1)\n"
           "  --data-dir DIR      where saved progress lives\n"
           "                      (default $XDG_DATA_HOME/pelmora or ~/.local/share/pelmora)\n"
           "  --assets DIR        authored data to load (default: the game's assets folder)\n"
           "  --model FILE        play a model file (glTF .gltf/.glb or OBJ); starts the puzzle scene\n"
           "  --object NAME       play an authored puzzle object; starts the puzzle scene\n"
           "  --autoplay          with --headless: a scripted player solves the puzzle\n"
           "  --validate-content  check every pack, object and model; exit 0 when all are sound\n"
           "  --gallery FILE      with --headless: every object complete, in a labelled grid, to a PNG\n"
           "  --screenshot FILE   with --headless: render the player's view to a PNG and exit\n"
           "  --width W --height H  size of the screenshot (default 1280x720)\n"
           "  --seconds S         seconds of fixed-step play before the screenshot (default 0)\n";
}

ParseResult ParseCommandLine(const std::vector<std::string>& args) {
    ParseResult r;
    Options& o = r.options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size() || args[i + 1].rfind("--", 0) == 0) {
                r.error = "missing value for " + a;
                return false;
            }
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
        } else if (a == "--scene") {
            if (!value(o.scene)) return r;
            o.sceneGiven = true;
        } else if (a == "--gallery") {
            if (!value(o.gallery)) return r;
        } else if (a == "--validate-content") {
            o.validateContent = true;
        } else if (a == "--autoplay") {
            o.autoplay = true;
        } else if (a == "--model") {
            if (!value(o.model)) return r;
        } else if (a == "--object") {
            if (!value(o.object)) return r;
        } else if (a == "--frames") {
            if (!value(v)) return r;
            o.framesGiven = true;
            if (!ParseNumber(v, o.frames) || o.frames < 0) {
                r.error = "--frames needs a whole number of frames, got '" + v + "'";
                return r;
            }
        } else if (a == "--seed") {
            if (!value(v)) return r;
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
        } else if (a == "--width" || a == "--height") {
            if (!value(v)) return r;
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
            if (v.empty() || *end != '\0' || !(o.seconds >= 0) || o.seconds > 3600) {
                r.error = "--seconds needs a time from 0 to 3600, got '" + v + "'";
                return r;
            }
        } else {
            r.error = "unknown option '" + a + "'";
            return r;
        }
    }
    if (!o.model.empty() && !o.object.empty()) r.error = "--model and --object cannot be used together";
    return r;
}

} // namespace app
