#include "engine/mesh/ModelAsset.h"

#include "engine/assets/AssetReader.h"

namespace eng {

void ModelAsset::Read(const AssetReader& reader) {
    file = std::filesystem::path(reader.SourceName()).parent_path() / reader.String("file");
    mesh = nullptr; // loading arrives with the model loaders
}

} // namespace eng
