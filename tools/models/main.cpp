// pelmora-models OUTDIR: writes every generated model to OUTDIR/<name>.gltf
// and the list of their "Model" assets to OUTDIR/models.json.
#include "engine/mesh/ModelLoader.h"
#include "tools/models/Models.h"

#include <filesystem>
#include <fstream>
#include <iostream>
#include <system_error>

// Exits with 2 on bad usage and 1 when the directory or any output could not be written.
int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: pelmora-models OUTDIR\n";
        return 2;
    }
    const std::filesystem::path outDir = argv[1];
    std::error_code ec;
    // A directory that already exists is no error, so the tool can be run again over its own
    // output.
    std::filesystem::create_directories(outDir, ec);
    if (ec) {
        std::cerr << "pelmora-models: cannot create " << outDir.string() << ": " << ec.message() << "\n";
        return 1;
    }
    const std::vector<tools::models::GeneratedModel> models = tools::models::GenerateAllModels();
    int failures = 0;
    for (const tools::models::GeneratedModel& model : models) {
        std::string error;
        if (!eng::SaveGltf(model.mesh, outDir / (model.name + ".gltf"), &error)) {
            std::cerr << "pelmora-models: " << error << "\n";
            ++failures;
            // Carries on after a failed save, so one run reports every model that fails.
            continue;
        }
        std::cout << model.name << ": " << model.mesh.TriangleCount() << " triangles, " << model.mesh.VertexCount()
                  << " vertices\n";
    }
    // Binary mode keeps line ends the same on every platform. The list names all models, even
    // those whose save failed.
    std::ofstream json(outDir / "models.json", std::ios::binary);
    json << tools::models::ModelsJson(models);
    // A failed open also leaves the stream in a failed state, so this test covers it too.
    if (!json) {
        std::cerr << "pelmora-models: cannot write " << (outDir / "models.json").string() << "\n";
        ++failures;
    }
    return failures == 0 ? 0 : 1;
}
