/*
 * Welds one model file and reports what changed. RunWeldCommand checks the arguments, lets
 * WeldModelFile load, weld, clean and save, then prints the filled report. Failures travel back as
 * a bool with an error text and become exit codes only in RunWeldCommand.
 */
#include "tools/weld/WeldCommand.h"

#include "engine/mesh/ModelLoader.h"
#include "engine/mesh/Weld.h"

#include <algorithm>
#include <cctype>

namespace tools::weld {
namespace {

constexpr const char* kUsage = "usage: pelmora-weld IN OUT\n"
                               "  Welds the model IN (.gltf, .glb or .obj): one vertex per distinct position.\n"
                               "  Drops degenerate triangles and writes OUT as glTF (.gltf or .glb).\n";

std::string LowerExtension(const std::filesystem::path& file) {
    std::string extension = file.extension().string();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return extension;
}

} // namespace

bool WeldModelFile(const std::filesystem::path& in, const std::filesystem::path& out, WeldFileReport& report,
                   std::string& error) {
    // Clears what an earlier call left. If loading fails, only the warnings are filled in; if
    // saving fails, the counts are already set.
    report = WeldFileReport{};
    eng::ModelLoadResult loaded = eng::LoadModel(in);
    report.warnings = loaded.warnings;
    if (!loaded) {
        error = loaded.error;
        return false;
    }
    report.verticesBefore = loaded.mesh->VertexCount();
    eng::Mesh welded = eng::Weld(*loaded.mesh);
    // Must follow the weld, which can merge two corners of a thin triangle and so make it
    // degenerate.
    report.degenerate = eng::DropDegenerateTriangles(welded);
    report.verticesAfter = welded.VertexCount();
    report.triangles = welded.TriangleCount();
    report.duplicates = eng::FindDuplicateTriangles(welded).size();
    report.nearDuplicatesLeft = !eng::IsWelded(welded);
    return eng::SaveGltf(welded, out, &error);
}

int RunWeldCommand(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    if (args.size() == 1 && (args[0] == "-h" || args[0] == "--help")) {
        out << kUsage;
        return 0;
    }
    // The empty tests come before the look at the first character. A leading dash counts as an
    // unknown option, so such a file has to be given as "./-name.obj".
    if (args.size() != 2 || args[0].empty() || args[1].empty() || args[0][0] == '-' || args[1][0] == '-') {
        err << kUsage;
        return 2;
    }
    // Checked before any loading, so a wrong output name costs no work. Case is ignored: "OUT.GLB"
    // passes.
    const std::string outExtension = LowerExtension(args[1]);
    if (outExtension != ".gltf" && outExtension != ".glb") {
        err << "pelmora-weld: OUT must end in .gltf or .glb: " << args[1] << "\n" << kUsage;
        return 2;
    }

    WeldFileReport report;
    std::string error;
    const bool ok = WeldModelFile(args[0], args[1], report, error);
    // Printed before the result is tested, so loading warnings show even when the command fails.
    for (const std::string& warning : report.warnings) err << "warning: " << warning << "\n";
    if (!ok) {
        err << "pelmora-weld: " << error << "\n";
        return 1;
    }
    out << args[0] << ": " << report.verticesBefore << " vertices before, " << report.verticesAfter
        << " after welding, " << report.triangles << " triangles\n";
    out << "degenerate triangles dropped: " << report.degenerate << "\n";
    // Remaining duplicates and near positions are only warnings: the file is written and the exit
    // code stays 0.
    if (report.duplicates > 0) err << "warning: " << report.duplicates << " triangles repeat an earlier one (kept)\n";
    if (report.nearDuplicatesLeft)
        err << "warning: some vertices are still within 1e-5 of each other (chains of near positions)\n";
    out << "wrote " << args[1] << "\n";
    return 0;
}

} // namespace tools::weld
