// The shipped content, as a player meets it: the content check passes, and
// the scripted player completes every object and every tutorial shape.
#include "app/Game.h"
#include "engine/base/Log.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <random>

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

fs::path Assets() {
    const char* dir = std::getenv("PELMORA_ASSETS");
    return dir ? fs::path(dir) : fs::path("assets");
}

TEST(Content, TheContentCheckPasses) {
    testing::internal::CaptureStdout();
    const int status = app::Main({"--validate-content"});
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("errors=0"), std::string::npos) << out;
}

TEST(Content, TheScriptedPlayerCompletesEveryObjectAndTutorialShape) {
    eng::RecordingLogSink quiet;
    TempDir dir;
    std::vector<std::vector<std::string>> runs;
    for (const auto& entry : fs::directory_iterator(Assets() / "objects")) {
        if (entry.path().extension() != ".json") continue;
        runs.push_back({"--object", "object_" + entry.path().stem().string()});
    }
    for (const auto& entry : fs::directory_iterator(Assets() / "models"))
        if (entry.path().filename().string().rfind("tutorial_", 0) == 0)
            runs.push_back({"--model", entry.path().string()});
    ASSERT_GE(runs.size(), 24u + 6u);
    for (const auto& run : runs) {
        std::vector<std::string> args{"--headless", "--autoplay", "--data-dir", (dir.Path() / "data").string()};
        args.insert(args.end(), run.begin(), run.end());
        testing::internal::CaptureStdout();
        const int status = app::Main(args);
        const std::string out = testing::internal::GetCapturedStdout();
        const std::size_t at = out.rfind("complete: ");
        EXPECT_EQ(status, 0) << run[1] << "\n" << (at == std::string::npos ? out.substr(0, 400) : out.substr(at));
    }
}

} // namespace

namespace {

TEST(Content, TheGalleryIsWritten) {
    TempDir dir;
    const fs::path picture = dir.Path() / "gallery.png";
    testing::internal::CaptureStdout();
    const int status = app::Main({"--headless", "--gallery", picture.string(), "--width", "640", "--height", "360",
                                  "--data-dir", (dir.Path() / "data").string()});
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 0) << out;
    EXPECT_GT(fs::file_size(picture), 10000u);
    EXPECT_EQ(app::Main({"--gallery", picture.string()}), 2) << "pictures are made headless";
}

} // namespace
