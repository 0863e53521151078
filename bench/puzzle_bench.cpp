// The puzzle's cost per line drawn and of setting a puzzle up, on generated
// closed models; the game's indexed rules against the plain linear-scan ones.
// Also the game's work per frame once every line is drawn, with the head
// still and swaying a few millimetres as in a headset, and through the
// completion sequence that shrinks every line away.
#include "engine/mesh/MeshGenerators.h"

#include "bench/MeshEdges.h"
#include "mesh_scene/Mesh_ShrinkLines.h"
#include "tests/support/PuzzleFixture.h"
#include "tests/support/ReferencePuzzle.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

void BM_DrawLines_Indexed(benchmark::State& state) {
    const eng::Mesh mesh = eng::MakeClosedMesh(int(state.range(0)), 1);
    const auto edges = bench::EdgesInSeededOrder(mesh, 7);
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
    const auto edges = bench::EdgesInSeededOrder(mesh, 7);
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

double Quantile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, std::size_t(q * double(v.size() - 1) + 0.5))];
}

// Microseconds of game work (one world frame) for each of `frames` frames,
// `before` run ahead of each.
template <class F>
std::vector<double> TimeFrames(testing_support::PuzzleFixture& f, int frames, F before) {
    std::vector<double> out;
    for (int i = 0; i < frames; ++i) {
        before(i);
        const auto t0 = std::chrono::steady_clock::now();
        f.t.Frame();
        out.push_back(std::chrono::duration<double, std::micro>(std::chrono::steady_clock::now() - t0).count());
    }
    return out;
}

// The whole model solved, then 180 frames with the head still, 180 with it
// swaying (a few millimetres, as a headset never holds still) and the
// completion sequence to its end (the lines shrinking away over 3 s).
void BM_SolvedPuzzleFrame(benchmark::State& state) {
    const eng::Mesh mesh = eng::MakeClosedMesh(int(state.range(0)), 1);
    const auto edges = bench::EdgesInSeededOrder(mesh, 7);
    eng::Log::SetStderrEnabled(false);
    std::vector<double> still, sway, completion;
    for (auto _ : state) {
        state.PauseTiming();
        auto f = std::make_unique<testing_support::PuzzleFixture>(mesh);
        auto& shrink = f->model->Add<Vorn::MeshScene::Mesh_ShrinkLines>();
        shrink._meshState = &f->state;
        for (auto [a, b] : edges) f->Connect(a, b);
        // Lines turn to the eye on the GPU: the head moves, nothing reads it.
        eng::GameObject& head = f->scene.CreateObject("head");
        const glm::vec3 eye{0, 1.6f, 0};
        head.SetPosition(eye);
        f->t.Frame(2);
        state.ResumeTiming();
        still = TimeFrames(*f, 180, [](int) {});
        sway = TimeFrames(*f, 180, [&](int i) {
            const float t = float(i) / 90.0f;
            head.SetPosition(eye + 0.004f * glm::vec3(std::sin(t * 2.1f), std::sin(t * 3.3f), std::cos(t * 1.7f)));
        });
        shrink.OnPuzzleComplete();
        completion = TimeFrames(*f, 3 * 90 + 2, [&](int i) {
            const float t = float(i) / 90.0f;
            head.SetPosition(eye + 0.004f * glm::vec3(std::sin(t * 2.1f), std::sin(t * 3.3f), std::cos(t * 1.7f)));
        });
        state.PauseTiming();
        if (f->state.Lines.Count() != 0) state.SkipWithError("the lines did not go");
        f.reset();
        state.ResumeTiming();
    }
    state.counters["lines"] = double(edges.size());
    state.counters["still_median_us"] = Quantile(still, 0.5);
    state.counters["sway_median_us"] = Quantile(sway, 0.5);
    state.counters["sway_p99_us"] = Quantile(sway, 0.99);
    double total = 0;
    for (double c : completion) total += c;
    state.counters["completion_total_ms"] = total / 1000;
    state.counters["completion_p90_us"] = Quantile(completion, 0.9);
}
BENCHMARK(BM_SolvedPuzzleFrame)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(2);

} // namespace
