#pragma once
// The content check: is every pack, puzzle object, model and tutorial shape
// under an asset directory fit to play?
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

namespace eng {
class AssetDatabase;
}

namespace tools::content {

inline constexpr int kMinPuzzleTriangles = 8;
inline constexpr int kMaxPuzzleTriangles = 300;
inline constexpr int kTutorialShapeCount = 6;

// `loaded` holds the assets of `assetDir`, loaded with the game's asset types;
// the directory is read again to list them (the database cannot be walked).
// `loadErrors`, the error count of that load, is added to E.
int CheckContent(eng::AssetDatabase& loaded, const std::filesystem::path& assetDir, std::ostream& out,
                 int loadErrors = 0);

// Loads `assetDir` into a database of its own, with the game's asset types
// (scenes::RegisterAssetTypes), and checks it.
int ValidateContent(const std::filesystem::path& assetDir, std::ostream& out);

} // namespace tools::content
