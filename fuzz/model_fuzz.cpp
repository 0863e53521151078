// Model loading on arbitrary bytes, as one format (PELMORA_FUZZ_FORMAT):
// every input must give a mesh or an error, never a crash, and a mesh that
// loads must be fit for the puzzle preparation.
#include "engine/mesh/ModelLoader.h"
#include "engine/mesh/Weld.h"

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    eng::ModelLoadResult result = eng::LoadModelFromMemory(bytes, eng::ModelFormat::PELMORA_FUZZ_FORMAT, "fuzz");
    if (result.mesh.has_value() != result.error.empty()) std::abort(); // exactly one of them
    if (!result) return 0;
    for (const std::uint32_t index : result.mesh->indices)
        if (index >= result.mesh->VertexCount()) std::abort();
    if (result.mesh->TriangleCount() > eng::kMaxModelTriangles) std::abort();
    std::vector<std::string> warnings;
    eng::PrepareGameModel(*result.mesh, warnings);
    return 0;
}
