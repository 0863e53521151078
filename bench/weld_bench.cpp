// Welding unindexed meshes: every triangle with its own three corners, as a
// modelling program exports. With meshoptimizer available, the same inputs
// go through its exact-match vertex remap for comparison (it merges
// bit-identical vertices only; Weld also merges positions within 1e-5).
//
// Two inputs:
// - the flat-shaded torus, triangles in grid order (Arg = triangle count);
// - a sculpted shape as an artist's file has it: a lumpy torus displaced by
//   seeded noise, triangles written patch by patch in a shuffled patch order
//   with each triangle starting at a random corner, corners bit-identical
//   where faces meet, and one corner in 4096 nudged by one ulp (a near
//   duplicate that Weld merges and an exact remap keeps apart).
#include "engine/mesh/MeshGenerators.h"
#include "engine/mesh/Weld.h"

#include <benchmark/benchmark.h>
#include <glm/gtc/constants.hpp>
#include <glm/vec3.hpp>

#ifdef PELMORA_HAVE_MESHOPTIMIZER
#include <meshoptimizer.h>
#endif

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <random>
#include <vector>

namespace {

const eng::Mesh& FlatShaded(int triangles) {
    static std::map<int, eng::Mesh> meshes;
    auto it = meshes.find(triangles);
    if (it == meshes.end()) it = meshes.emplace(triangles, eng::MakeFlatShaded(eng::MakeClosedMesh(triangles))).first;
    return it->second;
}

// About 120k triangles (300 rings by 200 segments, two per quad).
eng::Mesh MakeSculpted() {
    constexpr int kRings = 300, kSegments = 200, kPatch = 12;
    constexpr double kMajor = 0.3, kMinor = 0.12;
    std::mt19937_64 random(7);
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    struct Wave {
        double a, b, phase, amplitude;
    };
    std::vector<Wave> waves;
    for (int w = 0; w < 12; ++w)
        waves.push_back({std::floor(1 + unit(random) * 9), std::floor(1 + unit(random) * 13),
                         unit(random) * glm::two_pi<double>(), 0.004 + 0.012 * unit(random) / (1 + w / 3)});

    const double twoPi = glm::two_pi<double>();
    std::vector<glm::vec3> grid(static_cast<std::size_t>(kRings) * kSegments);
    for (int r = 0; r < kRings; ++r)
        for (int c = 0; c < kSegments; ++c) {
            const double theta = twoPi * r / kRings, phi = twoPi * c / kSegments;
            double bump = 0;
            for (const Wave& w : waves) bump += w.amplitude * std::sin(w.a * theta + w.b * phi + w.phase);
            const double minor = kMinor + bump;
            const double ring = kMajor + minor * std::cos(phi);
            grid[static_cast<std::size_t>(r) * kSegments + c] =
                glm::vec3(glm::dvec3(ring * std::cos(theta), minor * std::sin(phi), ring * std::sin(theta)));
        }
    auto at = [&](int r, int c) { return grid[static_cast<std::size_t>(r % kRings) * kSegments + c % kSegments]; };

    std::vector<std::pair<int, int>> patches;
    for (int r = 0; r < kRings; r += kPatch)
        for (int c = 0; c < kSegments; c += kPatch) patches.emplace_back(r, c);
    std::shuffle(patches.begin(), patches.end(), random);

    eng::Mesh mesh;
    mesh.name = "sculpted";
    mesh.positions.reserve(static_cast<std::size_t>(kRings) * kSegments * 6);
    auto triangle = [&](glm::vec3 a, glm::vec3 b, glm::vec3 c) {
        const glm::vec3 corners[3] = {a, b, c};
        const auto first = static_cast<int>(random() % 3);
        for (int k = 0; k < 3; ++k) {
            glm::vec3 p = corners[(first + k) % 3];
            if (random() % 4096 == 0) p.x = std::nextafter(p.x, 1.0f);
            mesh.indices.push_back(static_cast<std::uint32_t>(mesh.positions.size()));
            mesh.positions.push_back(p);
        }
    };
    for (const auto& [r0, c0] : patches)
        for (int r = r0; r < std::min(r0 + kPatch, kRings); ++r)
            for (int c = c0; c < std::min(c0 + kPatch, kSegments); ++c) {
                triangle(at(r, c), at(r + 1, c), at(r + 1, c + 1));
                triangle(at(r, c), at(r + 1, c + 1), at(r, c + 1));
            }
    return mesh;
}

const eng::Mesh& Sculpted() {
    static const eng::Mesh mesh = MakeSculpted();
    return mesh;
}

void RunWeld(benchmark::State& state, const eng::Mesh& source) {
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

void BM_Weld(benchmark::State& state) { RunWeld(state, FlatShaded(static_cast<int>(state.range(0)))); }
BENCHMARK(BM_Weld)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

void BM_WeldSculpted(benchmark::State& state) { RunWeld(state, Sculpted()); }
BENCHMARK(BM_WeldSculpted)->Unit(benchmark::kMillisecond);

#ifdef PELMORA_HAVE_MESHOPTIMIZER
void RunMeshopt(benchmark::State& state, const eng::Mesh& source) {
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

void BM_MeshoptRemap(benchmark::State& state) { RunMeshopt(state, FlatShaded(static_cast<int>(state.range(0)))); }
BENCHMARK(BM_MeshoptRemap)->Arg(10'000)->Arg(100'000)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

void BM_MeshoptRemapSculpted(benchmark::State& state) { RunMeshopt(state, Sculpted()); }
BENCHMARK(BM_MeshoptRemapSculpted)->Unit(benchmark::kMillisecond);
#endif

} // namespace
