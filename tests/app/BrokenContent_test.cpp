// Content the game needs, broken or missing, stops the game at start-up with
// status 1 and the name of the file at fault, before anything is written;
// --validate-content finds the same faults. Each file the game reads is cut
// to half its length in a copy of the assets, one at a time.
#include "engine/assets/AssetRoot.h"
#include "tests/app/GameRun.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

// Binary mode gives the bytes back unchanged, so the later cut falls at half the size on disk. A
// file that cannot be opened reads as an empty string.
std::string Read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Opening for output empties the file first, so a shorter string really leaves a shorter file. The
// stream is a temporary and closes at the end of the statement, so the bytes are written out
// before a game is started on them.
void Write(const fs::path& file, const std::string& bytes) { std::ofstream(file, std::ios::binary) << bytes; }

// Both ways in: a headless run of the game, and the content check.
void ExpectRefused(const fs::path& assets, const fs::path& dataDir, const std::string& culprit) {
    const app_test::GameRun game =
        app_test::RunGame({"--headless", "--frames", "2", "--assets", assets.string()}, dataDir);
    EXPECT_EQ(game.status, 1) << game.out;
    EXPECT_NE(game.out.find(culprit), std::string::npos) << game.out;
    // The directory must not exist before the call: callers pass a path in a fresh TempDir that
    // the test itself never creates.
    EXPECT_FALSE(fs::exists(dataDir)) << "the data directory was made for a game that cannot start";
    const app_test::GameRun check = app_test::RunGame({"--validate-content", "--assets", assets.string()}, dataDir);
    EXPECT_EQ(check.status, 1) << check.out;
    EXPECT_NE(check.out.find(culprit), std::string::npos) << check.out;
    // A clean check prints "errors=0", as Content_test expects. A count such as "errors=10" does
    // not contain that text, so it is not mistaken for a pass.
    EXPECT_EQ(check.out.find("errors=0"), std::string::npos) << check.out;
}

// The parameter is the name of a folder directly under the assets, so each folder is a test of its
// own.
class TruncatedAsset : public ::testing::TestWithParam<const char*> {};

TEST_P(TruncatedAsset, EachFileCutShortStopsTheGameNamingIt) {
    TempDir dir;
    const fs::path assets = dir.Path() / "assets";
    // The damage is done to a copy, so other tests still read whole assets. Without the recursive
    // option the files in subfolders would not be copied.
    fs::copy(eng::AssetRoot(), assets, fs::copy_options::recursive);
    std::vector<fs::path> files;
    // Only files directly in the folder are taken; the iterator does not go down into subfolders.
    for (const auto& entry : fs::directory_iterator(assets / GetParam())) {
        const std::string ext = entry.path().extension().string();
        if (ext == ".json" || ext == ".gltf" || ext == ".glb" || ext == ".obj" || ext == ".ttf")
            files.push_back(entry.path());
    }
    // A folder without matching files would otherwise pass with nothing tested.
    ASSERT_FALSE(files.empty());
    for (const fs::path& file : files) {
        // The name is relative to the assets and has forward slashes on every platform, such as
        // "core/Input.json", the form looked for in the output.
        const std::string name = fs::relative(file, assets).generic_string();
        SCOPED_TRACE(name);
        const std::string whole = Read(file);
        // The division rounds down: a file of 101 bytes keeps its first 50.
        Write(file, whole.substr(0, whole.size() / 2));
        ExpectRefused(assets, dir.Path() / "data", name);
        // Put back before the next turn, so one file is broken at a time and the name in the
        // output can only be blamed on that one. The EXPECT checks do not leave the loop, so this
        // runs after a failed check too.
        Write(file, whole);
    }
}

INSTANTIATE_TEST_SUITE_P(AssetFolders, TruncatedAsset,
                         ::testing::Values("core", "fonts", "models", "objects", "packs", "puzzle", "settings",
                                           "sounds"));

TEST(MissingContent, EachMissingPieceStopsTheGameNamingItsFile) {
    struct Case {
        const char* removed; // under the assets; "" removes everything
        const char* culprit;
    };
    // The culprit is a single file even where a whole folder goes: without "puzzle", the output
    // must name "puzzle/state.json".
    const Case cases[] = {
        {"puzzle", "puzzle/state.json"},
        {"core/Input.json", "core/Input.json"},
        {"settings/SceneStarter.json", "settings/SceneStarter.json"},
        {"sounds", "sounds/UiSounds.json"},
        {"fonts/DejaVuSans-Bold.ttf", "fonts/DejaVuSans-Bold.ttf"},
        {"", "core/Input.json"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.removed);
        // A new directory for each case, so the removals do not add up.
        TempDir dir;
        const fs::path assets = dir.Path() / "assets";
        fs::copy(eng::AssetRoot(), assets, fs::copy_options::recursive);
        if (*c.removed) {
            fs::remove_all(assets / c.removed);
        } else {
            fs::remove_all(assets);
            // The folder is made again, empty. A folder that is not there at all is another case,
            // which CommandLine_test expects to be reported as "Asset folder not found".
            fs::create_directory(assets);
        }
        ExpectRefused(assets, dir.Path() / "data", c.culprit);
    }
}

// Every way of playing starts through the same check; none of them leaves a
// picture or saved progress behind.
TEST(MissingContent, EveryHeadlessWayOfPlayingIsRefused) {
    TempDir dir;
    const fs::path assets = dir.Path() / "assets";
    fs::copy(eng::AssetRoot(), assets, fs::copy_options::recursive);
    fs::remove_all(assets / "puzzle");
    // The pictures would go into a folder that exists, so a refusal comes from the content and not
    // from the path, which would give status 2.
    const std::vector<std::vector<std::string>> runs = {
        {"--headless", "--object", "object_gem"},
        {"--headless", "--autoplay", "--object", "object_gem"},
        {"--headless", "--screenshot", (dir.Path() / "shot.png").string()},
        {"--headless", "--autoplay", "--object", "object_gem", "--screenshot", (dir.Path() / "shot.png").string()},
        {"--headless", "--gallery", (dir.Path() / "gallery.png").string()},
    };
    // Each list is copied, because the assets option is appended to it below.
    for (std::vector<std::string> args : runs) {
        SCOPED_TRACE(args[1]);
        args.insert(args.end(), {"--assets", assets.string()});
        const app_test::GameRun run = app_test::RunGame(args, dir.Path() / "data");
        EXPECT_EQ(run.status, 1) << run.out;
        EXPECT_NE(run.out.find("puzzle/state.json"), std::string::npos) << run.out;
        // The runs share one directory, so something left by one run also fails the checks of the
        // runs after it.
        EXPECT_FALSE(fs::exists(dir.Path() / "data"));
        EXPECT_FALSE(fs::exists(dir.Path() / "shot.png"));
        EXPECT_FALSE(fs::exists(dir.Path() / "gallery.png"));
    }
}

} // namespace
