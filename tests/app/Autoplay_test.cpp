#include "app/Game.h"
#include "engine/base/Log.h"
#include "engine/mesh/MeshGenerators.h"
#include "engine/mesh/ModelLoader.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>

namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;

std::string LastLine(const std::string& text, const std::string& prefix) {
    std::string found;
    std::size_t at = 0;
    while ((at = text.find(prefix, at)) != std::string::npos) {
        const std::size_t end = text.find('\n', at);
        found = text.substr(at, end - at);
        at = end;
    }
    return found;
}

TEST(Autoplay, SolvesAModelStraightFromAModellingProgram) {
    eng::RecordingLogSink log;
    TempDir dir;
    // Flat-shaded, as exported: every face repeats its corners. The game welds it.
    const fs::path model = dir.Path() / "torus.glb";
    ASSERT_TRUE(eng::SaveGltf(eng::MakeFlatShaded(eng::MakeClosedMesh(200, 5)), model));
    testing::internal::CaptureStdout();
    const int status = app::Main({"--headless", "--autoplay", "--model", model.string(), "--seed", "3", "--data-dir",
                                  (dir.Path() / "data").string()});
    const std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(status, 0) << out;
    const std::string summary = LastLine(out, "complete: ");
    EXPECT_EQ(summary.rfind("complete: faces=200/200 lines=", 0), 0u) << summary;
    EXPECT_NE(LastLine(out, "face 200/200:"), "");
    EXPECT_NE(out.find("false_lines="), std::string::npos);
    EXPECT_EQ(LastLine(out, "frame_us: ").rfind("frame_us: median=", 0), 0u);
    EXPECT_EQ(out.find("incomplete"), std::string::npos);
}

TEST(Autoplay, TheSameSeedRepeatsExactly) {
    TempDir dir;
    const fs::path model = dir.Path() / "cube.gltf";
    ASSERT_TRUE(eng::SaveGltf(eng::MakeCube(), model));
    std::string runs[2];
    for (std::string& run : runs) {
        testing::internal::CaptureStdout();
        app::Main({"--headless", "--autoplay", "--model", model.string(), "--seed", "9", "--data-dir",
                   (dir.Path() / "data").string()});
        const std::string out = testing::internal::GetCapturedStdout();
        run = out.substr(0, out.find("frame_us")) + LastLine(out, "complete: ");
    }
    EXPECT_EQ(runs[0], runs[1]);
}

TEST(Autoplay, ABrokenModelFileIsAClearErrorNotACrash) {
    eng::RecordingLogSink log;
    TempDir dir;
    const fs::path model = dir.Path() / "broken.gltf";
    {
        std::ofstream f(model);
        f << "{ \"asset\": {\"version\": \"2.0\"}, \"meshes\": [ { \"primitives\": [ { \"attributes\": { \"POSITION\": "
             "7 } } ] } ] }";
    }
    EXPECT_EQ(app::Main({"--headless", "--autoplay", "--model", model.string(), "--data-dir",
                         (dir.Path() / "data").string()}),
              1);
    EXPECT_GE(log.CountContaining(eng::LogLevel::Error, "broken.gltf"), 1);
}

} // namespace
