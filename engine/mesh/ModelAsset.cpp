/*
 * Reads the path of a model file from authored data, loads the file and prepares its mesh for the
 * game. The shared mesh is set as the very last step, so any failure before it leaves null.
 */
#include "engine/mesh/ModelAsset.h"

#include "engine/assets/AssetReader.h"
#include "engine/base/Log.h"
#include "engine/mesh/ModelLoader.h"
#include "engine/mesh/Weld.h"

namespace eng {

void ModelAsset::Read(const AssetReader& reader) {
    // Cleared first, so a second Read that fails does not keep the earlier mesh.
    mesh = nullptr;
    const std::string name = reader.String("file");
    if (name.empty()) {
        file.clear();
        reader.Error("file", "a Model needs the path of its model file");
        return;
    }
    file = std::filesystem::path(reader.SourceName()).parent_path() / name;
    ModelLoadResult result = LoadModel(file);
    // These warnings already start with the file name; those of PrepareGameModel below do not, so
    // it is added there.
    for (const std::string& warning : result.warnings) Log::Warning(warning);
    if (!result) {
        reader.Error("file", result.error);
        return;
    }
    std::vector<std::string> warnings;
    PrepareGameModel(*result.mesh, warnings);
    for (const std::string& warning : warnings) Log::Warning(file.string() + ": " + warning);
    // The loader refuses a mesh without triangles, so this tests what the preparation left.
    if (result.mesh->TriangleCount() == 0) {
        reader.Error("file", file.string() + ": no triangles are left for a puzzle");
        return;
    }
    mesh = std::make_shared<Mesh>(std::move(*result.mesh));
}

} // namespace eng
