#include "app/Game.h"
#include "engine/base/Log.h"
#include "engine/mesh/MeshGenerators.h"
#include "engine/mesh/ModelLoader.h"

#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <random>
#include <set>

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

// The summary's figures for a run, read back from its last lines.
struct Summary {
    int lines = -1, falseLines = -1;
    double median = -1, p99 = -1, max = -1, setup = -1, setupMax = -1;
    long maxAt = -1, over = -1, setupFrames = -1, frames = -1;
};

Summary ReadSummary(const std::string& out) {
    Summary s;
    std::sscanf(LastLine(out, "complete: ").c_str(), "complete: faces=%*d/%*d lines=%d false_lines=%d", &s.lines,
                &s.falseLines);
    std::sscanf(LastLine(out, "frame_us: ").c_str(),
                "frame_us: median=%lf p99=%lf max=%lf setup_us=%lf max_at=%ld over_11ms=%ld setup_frames=%ld "
                "setup_max_us=%lf",
                &s.median, &s.p99, &s.max, &s.setup, &s.maxAt, &s.over, &s.setupFrames, &s.setupMax);
    std::sscanf(LastLine(out, "complete: ").c_str(),
                "complete: faces=%*d/%*d lines=%*d false_lines=%*d deletes=%*d frames=%ld", &s.frames);
    return s;
}

int EdgeCount(const eng::Mesh& mesh) {
    std::set<std::pair<unsigned, unsigned>> edges;
    for (std::size_t t = 0; t + 2 < mesh.indices.size(); t += 3)
        for (int k = 0; k < 3; ++k) {
            const unsigned a = mesh.indices[t + k], b = mesh.indices[t + (k + 1) % 3];
            edges.insert({std::min(a, b), std::max(a, b)});
        }
    return int(edges.size());
}

// Every line drawn is counted, the one that completes the puzzle too (the
// cube is welded to 8 corners and 18 edges when it loads), with
// the head still or swaying; the frame figures cover the set-up frame (the
// slowest of a small puzzle) through the end of the completion sequence.
TEST(Autoplay, TheSummaryCountsEveryLineAndEveryFrame) {
    eng::RecordingLogSink log;
    TempDir dir;
    eng::Mesh triangle;
    triangle.positions = {{0, 1.2f, -0.4f}, {0.2f, 1.2f, -0.4f}, {0.1f, 1.4f, -0.4f}};
    triangle.indices = {0, 1, 2};
    const struct Case {
        const char* name;
        eng::Mesh mesh;
        bool sway;
    } cases[] = {
        {"triangle", triangle, false},
        {"cube", eng::MakeCube(), false},
        {"cube, head swaying", eng::MakeCube(), true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const fs::path model = dir.Path() / ("model" + std::to_string(&c - cases) + ".gltf");
        ASSERT_TRUE(eng::SaveGltf(c.mesh, model));
        std::vector<std::string> args = {"--headless", "--autoplay", "--model",    model.string(),
                                         "--seed",     "5",          "--data-dir", (dir.Path() / "data").string()};
        if (c.sway) args.push_back("--sway");
        testing::internal::CaptureStdout();
        const int status = app::Main(args);
        const std::string out = testing::internal::GetCapturedStdout();
        ASSERT_EQ(status, 0) << out;
        const Summary s = ReadSummary(out);
        // Deleting a false line by touching it may take a true line nearby
        // with it, which is then drawn again; a triangle has no room for that.
        if (c.mesh.indices.size() == 3) {
            EXPECT_EQ(s.lines, 3) << LastLine(out, "complete: ");
        } else {
            EXPECT_GE(s.lines, EdgeCount(c.mesh) + s.falseLines) << LastLine(out, "complete: ");
        }
        EXPECT_GE(s.falseLines, 0);
        EXPECT_GT(s.setup, 0) << LastLine(out, "frame_us: ");
        EXPECT_GE(s.max, s.setup);
        EXPECT_GE(s.max, s.p99);
        EXPECT_GE(s.p99, s.median);
        // Where the slowest frame fell and the set-up's frames lie within the run.
        EXPECT_GE(s.maxAt, 0);
        EXPECT_LT(s.maxAt, s.frames);
        EXPECT_GE(s.over, 0);
        EXPECT_GE(s.setupFrames, 1);
        EXPECT_LT(s.setupFrames, s.frames);
        EXPECT_GE(s.setupMax, s.setup);
        EXPECT_LE(s.setupMax, s.max);
    }
    EXPECT_EQ(app::Main({"--headless", "--sway", "--model", "x.obj"}), 2);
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

// Models that load are models that can be finished: awkward but valid
// geometry, written as a modelling program would, played through on several
// seeds. (The 100k-triangle case is covered by the touch-geometry test on the
// full model in tests/mesh_scene and by bench_puzzle_scene: a scripted solve
// of 150k edges takes millions of frames.)
std::string Obj(const std::vector<glm::vec3>& v, const std::vector<int>& faces) {
    std::string out;
    char line[96];
    for (const glm::vec3& p : v) {
        std::snprintf(line, sizeof line, "v %.6f %.6f %.6f\n", p.x, p.y, p.z);
        out += line;
    }
    for (std::size_t f = 0; f + 2 < faces.size(); f += 3)
        out += "f " + std::to_string(faces[f] + 1) + " " + std::to_string(faces[f + 1] + 1) + " " +
               std::to_string(faces[f + 2] + 1) + "\n";
    return out;
}

// A flat n x n grid of quads, `cell` metres apart, at height y, offset by x0.
void Grid(std::vector<glm::vec3>& v, std::vector<int>& f, int n, float cell, float y, float x0 = 0) {
    const int base = int(v.size());
    for (int i = 0; i <= n; ++i)
        for (int j = 0; j <= n; ++j) v.push_back({x0 + float(i) * cell, y, float(j) * cell});
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j) {
            const int a = base + i * (n + 1) + j, b = a + 1, c = a + n + 1, d = c + 1;
            f.insert(f.end(), {a, c, b, b, c, d});
        }
}

TEST(Autoplay, EveryAwkwardModelThatLoadsIsFinished) {
    eng::RecordingLogSink log;
    TempDir dir;
    struct Case {
        const char* name;
        std::vector<glm::vec3> v;
        std::vector<int> f;
    };
    std::vector<Case> cases;
    // A corner of one triangle 7 mm from the apex of another it shares nothing with.
    cases.push_back(
        {"near",
         {{0, 0, 0}, {0.1f, 0, 0}, {0.05f, 0.08f, 0}, {0.057f, 0.08f, 0}, {0.16f, 0.1f, 0}, {0.11f, 0.18f, 0}},
         {0, 1, 2, 3, 4, 5}});
    {
        // Two sheets folded 3 mm apart: every vertex has a non-neighbour nearer than any edge.
        Case c{"fold", {}, {}};
        Grid(c.v, c.f, 3, 0.03f, 0.0f);
        Grid(c.v, c.f, 3, 0.03f, 0.003f, 0.004f);
        cases.push_back(std::move(c));
    }
    // Slivers: a fan around a centre, every other triangle almost flat.
    cases.push_back({"slivers",
                     {{0, 0, 0}, {0.1f, 0, 0}, {0.1f, 0.0008f, 0}, {0, 0.1f, 0}, {-0.0008f, 0.1f, 0}, {-0.1f, 0, 0}},
                     {0, 1, 2, 0, 2, 3, 0, 3, 4, 0, 4, 5}});
    {
        // A long thin strip: 40 cm by 3 mm.
        Case c{"long thin", {}, {}};
        for (int i = 0; i <= 4; ++i) {
            c.v.push_back({float(i) * 0.1f, 0, 0});
            c.v.push_back({float(i) * 0.1f, 0.003f, 0});
        }
        for (int i = 0; i < 4; ++i)
            c.f.insert(c.f.end(), {2 * i, 2 * i + 2, 2 * i + 1, 2 * i + 1, 2 * i + 2, 2 * i + 3});
        cases.push_back(std::move(c));
    }
    {
        // A cube with two faces given twice (the loader drops the repeats).
        const eng::Mesh cube = eng::MakeCube();
        Case c{"duplicated faces", cube.positions, std::vector<int>(cube.indices.begin(), cube.indices.end())};
        c.f.insert(c.f.end(), c.f.begin(), c.f.begin() + 6);
        cases.push_back(std::move(c));
    }
    {
        Case c{"coplanar", {}, {}};
        Grid(c.v, c.f, 4, 0.05f, 0.0f);
        cases.push_back(std::move(c));
    }
    for (const Case& c : cases) {
        const fs::path model = dir.Write(std::string(c.name) + ".obj", Obj(c.v, c.f));
        for (const char* seed : {"1", "2", "3"}) {
            testing::internal::CaptureStdout();
            const int status = app::Main({"--headless", "--autoplay", "--model", model.string(), "--seed", seed,
                                          "--data-dir", (dir.Path() / "data").string()});
            const std::string out = testing::internal::GetCapturedStdout();
            EXPECT_EQ(status, 0) << c.name << " seed " << seed << ": " << LastLine(out, "complete: ");
        }
    }
}

} // namespace
