// The puzzle's cost per line drawn and of setting a puzzle up, on generated
// closed models; the game's indexed rules against the plain linear-scan ones.
#include "engine/mesh/MeshGenerators.h"
#include "tests/support/PuzzleFixture.h"
#include "tests/support/ReferencePuzzle.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <set>

namespace {

std::vector<std::pair<int, int>> EdgesInSeededOrder(const eng::Mesh& m) {
    std::set<std::pair<int, int>> unique;
    for (std::size_t t = 0; t + 2 < m.indices.size(); t += 3)
        for (int k = 0; k < 3; ++k) {
            const int a = int(m.indices[t + k]), b = int(m.indices[t + (k + 1) % 3]);
            unique.insert({std::min(a, b), std::max(a, b)});
        }
    std::vector<std::pair<int, int>> edges(unique.begin(), unique.end());
    eng::Random rng(7);
    for (std::size_t i = edges.size(); i > 1; --i) std::swap(edges[i - 1], edges[std::size_t(rng.Range(0, int(i)))]);
    return edges;
}

void BM_DrawLines_Indexed(benchmark::State& state) {
    const eng::Mesh mesh = eng::MakeClosedMesh(int(state.range(0)), 1);
    const auto edges = EdgesInSeededOrder(mesh);
    eng::Log::SetStderrEnabled(false);
    std::int64_t lines = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto f = std::make_unique<testing_support::PuzzleFixture>(mesh);
        state.ResumeTiming();
        for (auto [a, b] : edges) f->Connect(a, b);
        lines += std::int64_t(edges.size());
        state.PauseTiming();
        if (f->state.CompleteTriangles.Count() != f->state.Triangles->size()) state.SkipWithError("not complete");
        f.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(lines);
    state.counters["us_per_line"] =
        benchmark::Counter(double(lines), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DrawLines_Indexed)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->MinTime(1.0);
BENCHMARK(BM_DrawLines_Indexed)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_DrawLines_LinearScanReference(benchmark::State& state) {
    const eng::Mesh mesh = eng::MakeClosedMesh(int(state.range(0)), 1);
    const auto edges = EdgesInSeededOrder(mesh);
    const std::vector<int> indices(mesh.indices.begin(), mesh.indices.end());
    std::int64_t lines = 0;
    for (auto _ : state) {
        state.PauseTiming();
        reference::Puzzle ref(int(mesh.positions.size()), indices);
        state.ResumeTiming();
        for (auto [a, b] : edges) benchmark::DoNotOptimize(ref.MakeConnection(a, b));
        lines += std::int64_t(edges.size());
    }
    state.SetItemsProcessed(lines);
    state.counters["us_per_line"] =
        benchmark::Counter(double(lines), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DrawLines_LinearScanReference)->Arg(1000)->Unit(benchmark::kMillisecond)->MinTime(1.0);
// Minutes long: the reason for the indexes.
BENCHMARK(BM_DrawLines_LinearScanReference)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_PuzzleSetUp(benchmark::State& state) {
    const eng::Mesh mesh = eng::MakeClosedMesh(int(state.range(0)), 1);
    eng::Log::SetStderrEnabled(false);
    for (auto _ : state) {
        auto f = std::make_unique<testing_support::PuzzleFixture>(mesh); // vertices, triangles, adjacency
        state.PauseTiming();
        f.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_PuzzleSetUp)->Arg(1000)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
