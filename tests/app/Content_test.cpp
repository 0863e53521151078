// The shipped content, as a player meets it: the content check passes, and
// the scripted player completes every object and every tutorial shape.
#include "engine/assets/AssetRoot.h"
#include "tests/app/GameRun.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <random>

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

TEST(Content, TheContentCheckPasses) {
    TempDir dir;
    const app_test::GameRun run = app_test::RunGame({"--validate-content"}, dir.Path() / "data");
    EXPECT_EQ(run.status, 0) << run.out;
    // The same text must be absent when ExpectRefused in BrokenContent_test checks broken assets,
    // so a change to its wording has to be made in both places.
    EXPECT_NE(run.out.find("errors=0"), std::string::npos) << run.out;
}

TEST(Content, TheScriptedPlayerCompletesEveryObjectAndTutorialShape) {
    TempDir dir;
    std::vector<std::vector<std::string>> runs;
    for (const auto& entry : fs::directory_iterator(eng::AssetRoot() / "objects")) {
        if (entry.path().extension() != ".json") continue;
        // The name is built from the file: gem.json is played as "object_gem".
        runs.push_back({"--object", "object_" + entry.path().stem().string()});
    }
    for (const auto& entry : fs::directory_iterator(eng::AssetRoot() / "models"))
        if (entry.path().filename().string().rfind("tutorial_", 0) == 0)
            runs.push_back({"--model", entry.path().string()});
    // At least 30 runs, objects and shapes counted together, so that a listing that finds too
    // little cannot pass by playing nothing.
    ASSERT_GE(runs.size(), 24u + 6u);
    for (const auto& run : runs) {
        std::vector<std::string> args{"--headless", "--autoplay"};
        args.insert(args.end(), run.begin(), run.end());
        // The data directory is shared, so a later run starts with whatever the earlier ones left
        // in it.
        const app_test::GameRun played = app_test::RunGame(args, dir.Path() / "data");
        const std::string& out = played.out;
        // On failure the message shows the output from the last "complete: " on, or the first 400
        // characters when that text never appears.
        const std::size_t at = out.rfind("complete: ");
        EXPECT_EQ(played.status, 0) << run[1] << "\n"
                                    << (at == std::string::npos ? out.substr(0, 400) : out.substr(at));
    }
}

} // namespace

namespace {

TEST(Content, TheGalleryIsWritten) {
    TempDir dir;
    const fs::path picture = dir.Path() / "gallery.png";
    const app_test::GameRun run = app_test::RunGame(
        {"--headless", "--gallery", picture.string(), "--width", "640", "--height", "360"}, dir.Path() / "data");
    EXPECT_EQ(run.status, 0) << run.out;
    // A missing picture fails here too, because file_size throws. The lower bound rejects a file
    // that is there but nearly empty.
    EXPECT_GT(fs::file_size(picture), 10000u);
}

} // namespace
