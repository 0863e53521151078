#pragma once
// The command line of the pelmora executable.
#include "scenes/Scenes.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace app {

struct Options {
    bool help = false;
    bool version = false;
    bool headless = false;
    bool noAudio = false; // no sound at all, even with a device
    std::string audioOut; // headless: render the sound and write it to this WAV file
    std::string scene = "Load";
    int frames = 90; // headless runs only
    std::uint64_t seed = 1;
    std::string dataDir;    // empty: the player's data directory
    std::string assetDir;   // empty: eng::AssetRoot() decides
    std::string screenshot; // headless: write the player's view to this PNG
    int width = 1280;       // screenshot size
    int height = 720;
    double seconds = 0;    // screenshot: fixed-step play before the picture
    std::string moment;    // with --autoplay --screenshot: the picture at a moment after the completion
    bool autoplay = false; // headless: the scripted player solves the puzzle
    std::string model;     // a model file to play (welded on load); starts "Main"
    std::string object;    // an authored puzzle object to play (see ResolveObjectName); starts "Main"
    bool sceneGiven = false;
    std::string gallery; // headless: render every object complete in a labelled grid to this PNG
    bool sizeGiven = false;
    bool validateContent = false; // check every pack, object and model, then exit
    bool framesGiven = false;     // with --autoplay: a frame limit in place of the one from the model's size
    bool sway = false;            // with --autoplay: the head moves as a player's does in a headset
    int chain = 0;                // with --autoplay: puzzles played in a row through the scene flow (0: one, alone)
    int session = 0;              // with --autoplay: puzzles chosen from the menu in a whole session (0: none)
    int pack = -1;                // the menu's shown pack, by its place (-1: the one shown last)
    std::string language;         // en, pt or es: the texts' language in place of the desktop's (empty: the desktop's)

    // The vertical field of view (degrees) of the desktop camera, in the
    // window and in the pictures.
    float fov = scenes::kDefaultFieldOfView;
};

// The moments --moment names, in the order they come after a completion:
// the final colour, the fireworks, the portal (a new completion), the end
// sequence (a repeat completion).
inline constexpr const char* kScreenshotMoments[] = {"complete", "fireworks", "portal", "end"};

// The range --fov accepts, in degrees.
inline constexpr float kMinFieldOfView = 30.0f;
inline constexpr float kMaxFieldOfView = 110.0f;

struct ParseResult {
    Options options;
    std::string error; // empty when the line was understood and its flags fit together
};

// Reads the flags and checks how they combine, touching nothing on disk: an
// unknown flag, a missing or empty value, a picture name that does not end
// in .png, a picture or --autoplay without --headless, --autoplay with
// nothing to play, and flags that exclude each other are all errors, one
// line each, naming the flag.
ParseResult ParseCommandLine(const std::vector<std::string>& args);
std::string Usage();

// Authored objects are assets named "object_NAME"; a player may name one
// either way, in any case ("house", "object_house", "House").
inline constexpr const char* kObjectPrefix = "object_";

// The asset an --object value names among `known` (asset names). Empty when
// none matches, with `error` set to one line that lists the short names,
// the closest ones first when the value looks like a typo.
std::string ResolveObjectName(const std::string& given, const std::vector<std::string>& known, std::string& error);

} // namespace app
