// Welding flat-shaded closed meshes: every triangle with its own three
// vertices, each position shared by six of them, as a modelling program
// exports. With meshoptimizer available, the same inputs go through its
// exact-match vertex remap for comparison (it merges bit-identical vertices
// only; Weld also merges positions within 1e-5).
#include "engine/mesh/MeshGenerators.h"
#include "engine/mesh/Weld.h"

#include <benchmark/benchmark.h>

#ifdef PELMORA_HAVE_MESHOPTIMIZER
#include <meshoptimizer.h>
#endif

#include <map>

namespace {

const eng::Mesh& FlatShaded(int triangles) {
    static std::map<int, eng::Mesh> meshes;
    auto it = meshes.find(triangles);
    if (it == meshes.end()) it = meshes.emplace(triangles, eng::MakeFlatShaded(eng::MakeClosedMesh(triangles))).first;
    return it->second;
}

void BM_Weld(benchmark::State& state) {
    const eng::Mesh& source = FlatShaded(static_cast<int>(state.range(0)));
    std::size_t vertices = 0;
    for (auto _ : state) {
        eng::Mesh welded = eng::Weld(source);
        vertices = welded.VertexCount();
        benchmark::DoNotOptimize(welded.indices.data());
    }
    state.counters["vertices in"] = static_cast<double>(source.VertexCount());
    state.counters["vertices out"] = static_cast<double>(vertices);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(source.VertexCount()));
}
BENCHMARK(BM_Weld)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

#ifdef PELMORA_HAVE_MESHOPTIMIZER
void BM_MeshoptRemap(benchmark::State& state) {
    const eng::Mesh& source = FlatShaded(static_cast<int>(state.range(0)));
    std::size_t vertices = 0;
    for (auto _ : state) {
        std::vector<unsigned int> remap(source.VertexCount());
        const std::size_t count =
            meshopt_generateVertexRemap(remap.data(), source.indices.data(), source.indices.size(),
                                        source.positions.data(), source.positions.size(), sizeof(glm::vec3));
        eng::Mesh welded;
        welded.positions.resize(count);
        meshopt_remapVertexBuffer(welded.positions.data(), source.positions.data(), source.positions.size(),
                                  sizeof(glm::vec3), remap.data());
        welded.indices.resize(source.indices.size());
        meshopt_remapIndexBuffer(welded.indices.data(), source.indices.data(), source.indices.size(), remap.data());
        vertices = count;
        benchmark::DoNotOptimize(welded.indices.data());
    }
    state.counters["vertices in"] = static_cast<double>(source.VertexCount());
    state.counters["vertices out"] = static_cast<double>(vertices);
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(source.VertexCount()));
}
BENCHMARK(BM_MeshoptRemap)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
#endif

} // namespace
