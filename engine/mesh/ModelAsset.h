#pragma once
// A model file named by authored data: {"type": "Model", "name": "gem",
// "file": "../models/gem.gltf"}, the path relative to the JSON file that
// names it. The mesh is loaded when the asset loads; a file that cannot be
// loaded logs an error naming it and leaves `mesh` null (callers test it).
#include "engine/assets/DataAsset.h"
#include "engine/mesh/Mesh.h"

#include <filesystem>

namespace eng {

class ModelAsset final : public DataAsset {
public:
    std::filesystem::path file; // resolved, absolute or relative to the working directory
    MeshPtr mesh;

    void Read(const AssetReader& reader) override;
};

} // namespace eng
