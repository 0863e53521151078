/*
 * Runs the weld command inside the test process, with string streams in place of the console, and
 * checks its exit codes, messages and written files. The input is a cube whose welded result is
 * known in advance, written to a directory of the test's own. One test follows a good file through
 * both output formats and welds the result again; the other goes through wrong usage and failing
 * files.
 */
#include "tools/weld/WeldCommand.h"

#include "engine/mesh/MeshGenerators.h"
#include "engine/mesh/ModelLoader.h"
#include "engine/mesh/Weld.h"
#include "tests/support/TempDir.h"

#include <gtest/gtest.h>

#include <sstream>

namespace {

struct CommandRun {
    int code;
    std::string out, err;
};

// The arguments leave out the program name: an empty list stands for a call with nothing after the
// command.
CommandRun Weld(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int code = tools::weld::RunWeldCommand(args, out, err);
    return {code, out.str(), err.str()};
}

// A flat-shaded cube as OBJ, plus one triangle that collapses once welded.
std::string FlatCubeObj() {
    // Flat shading gives each of the 12 triangles its own 3 corners, so 36 vertices.
    const eng::Mesh flat = eng::MakeFlatShaded(eng::MakeCube());
    std::ostringstream obj;
    for (const glm::vec3& p : flat.positions) obj << "v " << p.x << " " << p.y << " " << p.z << "\n";
    // Vertex 37 repeats the position of vertex 1.
    obj << "v " << flat.positions[0].x << " " << flat.positions[0].y << " " << flat.positions[0].z << "\n";
    // OBJ counts vertices from 1, hence the + 1: triangle 0 uses 1, 2 and 3.
    for (std::size_t t = 0; t < flat.TriangleCount(); ++t)
        obj << "f " << 3 * t + 1 << " " << 3 * t + 2 << " " << 3 * t + 3 << "\n";
    // Corners 1 and 37 become one vertex when welded, leaving a triangle with a repeated corner
    // that must be dropped.
    obj << "f 1 37 2\n";
    return obj.str();
}

TEST(WeldCommand, WeldsAModelFileAndReports) {
    testing_support::TempDir dir;
    const auto in = dir.Write("flat cube.obj", FlatCubeObj());
    for (const char* name : {"cube.gltf", "cube.glb"}) {
        const CommandRun run = Weld({in.string(), (dir / name).string()});
        ASSERT_EQ(run.code, 0) << run.err;
        // 36 + 1 vertices before and the cube's 8 corners after; the 12 triangles no longer
        // include the collapsed one.
        EXPECT_NE(run.out.find("37 vertices before, 8 after welding, 12 triangles"), std::string::npos) << run.out;
        EXPECT_NE(run.out.find("degenerate triangles dropped: 1"), std::string::npos) << run.out;
        const auto written = eng::LoadModel(dir / name);
        ASSERT_TRUE(written) << written.error;
        EXPECT_TRUE(eng::IsWelded(*written.mesh));
        EXPECT_EQ(written.mesh->VertexCount(), 8u);
        EXPECT_EQ(written.mesh->TriangleCount(), 12u);
        // The mesh takes its name from the input file without its extension, space included, not
        // from the output file.
        EXPECT_EQ(written.mesh->name, "flat cube");
    }

    tools::weld::WeldFileReport report;
    std::string error;
    // Welding a welded file must change nothing: 8 vertices stay 8 and no triangle is dropped.
    ASSERT_TRUE(tools::weld::WeldModelFile(dir / "cube.glb", dir / "again.gltf", report, error)) << error;
    EXPECT_EQ(report.verticesBefore, 8u);
    EXPECT_EQ(report.verticesAfter, 8u);
    EXPECT_EQ(report.degenerate, 0u);
    EXPECT_FALSE(report.nearDuplicatesLeft);
}

TEST(WeldCommand, ExitCodesForBadUsageAndFailures) {
    testing_support::TempDir dir;
    const std::string in = dir.Write("in.obj", FlatCubeObj()).string();
    // Code 2 is for a wrong call, 1 for a file that fails. The option case has two arguments, so
    // their number alone cannot reject it, and the unwritable output lies in a folder that was
    // never created.
    const struct {
        const char* label;
        std::vector<std::string> args;
        int code;
        const char* err;
    } cases[] = {
        {"no arguments", {}, 2, "usage: pelmora-weld IN OUT"},
        {"one argument", {in}, 2, "usage"},
        {"three arguments", {in, "a.gltf", "b.gltf"}, 2, "usage"},
        {"an option", {"-v", (dir / "out.gltf").string()}, 2, "usage"},
        {"output not glTF", {in, (dir / "out.obj").string()}, 2, "OUT must end in .gltf or .glb"},
        {"missing input",
         {(dir / "absent.gltf").string(), (dir / "out.gltf").string()},
         1,
         "absent.gltf: no such file"},
        {"unwritable output", {in, (dir / "no" / "out.glb").string()}, 1, "out.glb: cannot be written"},
    };
    for (const auto& c : cases) {
        const CommandRun run = Weld(c.args);
        EXPECT_EQ(run.code, c.code) << c.label;
        EXPECT_NE(run.err.find(c.err), std::string::npos) << c.label << ": " << run.err;
    }
    // Help that was asked for goes to the normal output with code 0, unlike the usage text after a
    // wrong call, which goes to the error stream.
    const CommandRun help = Weld({"--help"});
    EXPECT_EQ(help.code, 0);
    EXPECT_NE(help.out.find("usage"), std::string::npos);
}

} // namespace
