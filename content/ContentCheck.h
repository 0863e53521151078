#pragma once
// The content check: is everything the game loads from an asset directory
// fit to play? The game runs it at start-up and will not start on a fault,
// so a clean check and a game that starts are the same thing.
//
// Game assets: every asset the start-up and the puzzle scene look up by name
// (scenes::SceneAssets()) exists with its type, and the font the
// renderer draws text with is a whole TrueType file. Any error while loading
// the authored data (a file that does not parse, a model file that does not
// load) is a fault too.
//
// Packs: each has a PackSKU and a PackNumber no other pack has, and names
// only objects that exist. Objects: each sits in exactly one pack, in the
// slot its ObjectNumber names, with its pack's PackSKU; ObjectName is set
// and unique; every colour lies in [0, 1]; GrabableModelScale is positive
// and ForwardRotation a unit quaternion; its model passes CheckModel
// (ModelChecks.h) and has 8 to 300 triangles. Tutorial: one
// SO_TutorialSettings whose TutorialMeshes are the six tutorial shapes in
// play order (triangle, square, triangular pyramid, square pyramid,
// triangular prism, cube, told apart by their triangle and vertex counts),
// each passing CheckModel; its colours in [0, 1]. Models are checked as
// their files hold them, since loading repairs what it can.
//
// Prints one line per pack, object and tutorial shape: its name, place and
// counts, then "OK" (with any warnings) or its faults. Faults that belong to
// nothing listed (a model no asset uses is only a warning) get lines of
// their own. The last line is exactly
//     content: packs=P objects=O tutorial_shapes=T errors=E
// Returns E, the number of faults (load errors included for ValidateContent).
#include <filesystem>
#include <iosfwd>
#include <string>
#include <string_view>
#include <vector>

namespace eng {
class AssetDatabase;
}

namespace content {

inline constexpr int kMinPuzzleTriangles = 8;
inline constexpr int kMaxPuzzleTriangles = 300;
inline constexpr int kTutorialShapeCount = 6;

// `loaded` holds the assets of `assetDir`, loaded with the game's asset types;
// the directory is read again to list them (the database cannot be walked).
// `loadErrors`, the error count of that load, is added to E.
int CheckContent(eng::AssetDatabase& loaded, const std::filesystem::path& assetDir, std::ostream& out,
                 int loadErrors = 0);

// The same check, keeping only the lines that report a fault (each names the
// asset or file at fault). Empty when the content is fit to play.
std::vector<std::string> ContentFaults(eng::AssetDatabase& loaded, const std::filesystem::path& assetDir,
                                       int loadErrors);

// The file, relative to the asset directory, in which the shipped assets
// author the scene asset of that name (scenes::SceneAssets()): named when
// the asset is missing. Empty for a name it does not know.
std::string_view ShippedFileOf(std::string_view sceneAsset);

// The font file the renderer draws text with, relative to the asset directory.
inline constexpr const char* kFontFile = "fonts/DejaVuSans-Bold.ttf";

// Loads `assetDir` into a database of its own, with the game's asset types
// (scenes::RegisterAssetTypes), and checks it. The load's own errors (each
// naming its file) are printed as "load: ..." lines of the report.
int ValidateContent(const std::filesystem::path& assetDir, std::ostream& out);

} // namespace content
