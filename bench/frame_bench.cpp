// The player's frame: the real puzzle scene on a generated torus, solved by the
// scripted player (the one --autoplay uses) through the simulated hands, with
// the head still or swaying as in a headset. Every frame of the run is timed:
// the set-up frame that builds the scene and the puzzle, the whole solve, and
// the completion sequence until the lines have shrunk away. Reports the game
// work per frame (median, p99, max), which frame was the slowest, the first
// frame on its own, the set-up (the frames until every vertex is made: a
// large model's are made over several) with its slowest frame, and the heap
// at its peak during the run (in all and per triangle of the model) and as it
// stands in the frame the model is solved, before the completion sequence.
//
// A second benchmark gives the whole cost of one line in the scene: the
// frames of a stroke that joins two vertices (the line's clone, its touch
// volume and triggers, its tweens, any face it closes) less the same frames
// with the hand moving and no button held.
//
// The 100k-triangle solve takes minutes: it runs only when --big is given.
//
// The heap is counted by replacing the global allocation functions, so the
// figures are exact bytes asked for (allocator overhead not included), less
// the benchmark's own record of frame times and the haptic impulses the
// scripted headset keeps for tests. Bullet's allocations count too.
#include "app/AutoPlayer.h"
#include "app/FrameFigures.h"
#include "engine/base/Log.h"
#include "engine/mesh/MeshGenerators.h"
#include "engine/scene/World.h"
#include "mesh_scene/Mesh_VertexData.h"
#include "tests/support/PuzzleScene.h"

#include "bench/HeapCounter.h"
#include "bench/MeshEdges.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <span>

namespace {

using Clock = std::chrono::steady_clock;
using testing_support::kFrame;

double Micros(Clock::time_point a, Clock::time_point b) {
    return std::chrono::duration<double, std::micro>(b - a).count();
}

// The same rule as --autoplay's figures.
double Quantile(std::span<const double> v, double q) { return app::FrameQuantile(v, q); }

// The puzzle scene on `mesh` in a headless world, as tests/support/PuzzleScene
// builds it, but with the set-up frame left to the caller to time.
struct Scene {
    eng::AssetDatabase assets;
    testing_support::TestWorld t{kFrame, 1234};
    Vorn::MeshScene::SO_MeshState* state = nullptr;

    explicit Scene(eng::Mesh mesh) {
        scenes::RegisterAssetTypes(assets);
        assets.LoadDirectory(testing_support::AssetDirectory());
        state = assets.Find<Vorn::MeshScene::SO_MeshState>("MeshState");
        auto* starter = assets.Find<Vorn::Menu::SO_SceneStarter>("SceneStarter");
        if (!starter) starter = &assets.Create<Vorn::Menu::SO_SceneStarter>("SceneStarter");
        auto& object = assets.Create<Vorn::Menu::SO_SceneObject>("bench object");
        object.MeshObject = std::make_shared<eng::Mesh>(std::move(mesh));
        starter->SceneObject = &object;
        starter->IsTutorial = false;
        t.world.RegisterScene("Main", [this](eng::Scene& s) { scenes::BuildMainScene(s, assets); });
    }
    // The set-up frame: loads the scene and builds the puzzle.
    void Start() {
        t.world.LoadScene("Main");
        t.Frame();
    }
};

void BM_PlayerFrame(benchmark::State& state) {
    eng::Log::SetStderrEnabled(false);
    const eng::Mesh mesh = eng::MakeClosedMesh(int(state.range(0)), 1);
    const bool sway = state.range(1) != 0;
    std::vector<double, heap::Uncounted<double>> frames; // not in the heap figures
    double setupUs = 0, peakBytes = 0, runFrames = 0, setupFrames = 0, setupMaxUs = 0, solvedBytes = 0;
    for (auto _ : state) {
        frames.clear();
        solvedBytes = 0;
        auto scene = std::make_unique<Scene>(mesh);
        if (!scene->state) {
            state.SkipWithError("the puzzle's assets are missing (set PELMORA_ASSETS)");
            return;
        }
        const std::int64_t base = heap::Live();
        heap::ResetPeak();
        const auto s0 = Clock::now();
        scene->Start();
        setupUs = Micros(s0, Clock::now());
        frames.push_back(setupUs);
        app::AutoPlayer player(scene->t.world, *scene->t.xr, *scene->state, 3, nullptr);
        player.SetHeadSway(sway);
        const long limit = 2000 + long(mesh.indices.size() / 2) * 120;
        setupFrames = 1;
        setupMaxUs = setupUs;
        bool setUp = scene->state->PuzzleSetUp;
        while (!player.IsCompletionOver() && long(frames.size()) < limit) {
            player.BeforeFrame();
            const auto a = Clock::now();
            scene->t.world.Step(kFrame);
            frames.push_back(Micros(a, Clock::now()));
            player.AfterFrame();
            // The scripted headset keeps every haptic impulse for tests to
            // read; a real one keeps none.
            scene->t.xr->ClearImpulses();
            if (solvedBytes == 0 && player.IsComplete()) solvedBytes = double(heap::Live() - base);
            if (!setUp) {
                setUp = scene->state->PuzzleSetUp;
                ++setupFrames;
                setupMaxUs = std::max(setupMaxUs, frames.back());
            }
        }
        peakBytes = double(heap::Peak() - base);
        runFrames = double(frames.size());
        if (!player.IsCompletionOver()) state.SkipWithError("the scripted solve did not finish");
        state.PauseTiming();
        scene.reset();
        state.ResumeTiming();
    }
    state.counters["frames"] = runFrames;
    state.counters["first_frame_ms"] = setupUs / 1000;
    state.counters["setup_frames"] = setupFrames;
    state.counters["setup_max_ms"] = setupMaxUs / 1000;
    const app::FrameFigures figures = app::FiguresOf(frames);
    state.counters["frame_median_us"] = figures.median;
    state.counters["frame_p99_us"] = figures.p99;
    state.counters["frame_max_us"] = figures.max;
    state.counters["peak_MB"] = peakBytes / 1e6;
    state.counters["bytes_per_triangle"] = peakBytes / double(state.range(0));
    state.counters["solved_bytes_per_triangle"] = solvedBytes / double(state.range(0));
    // Where the slowest frame fell: 0 is the first frame, the last is the
    // end of the completion sequence.
    state.counters["frame_max_at"] = double(figures.maxAt);
    // Frames past a 90 Hz headset's whole frame.
    state.counters["frames_over_11ms"] = double(figures.overFrame);
}
BENCHMARK(BM_PlayerFrame)
    ->ArgNames({"triangles", "sway"})
    ->Args({1000, 0})
    ->Args({1000, 1})
    ->Args({10000, 0})
    ->Args({10000, 1})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

// The set-up alone, many times over: the first frame (scene and puzzle
// built) and every frame until the last vertex is made, with no player.
void BM_SetupFrames(benchmark::State& state) {
    eng::Log::SetStderrEnabled(false);
    const eng::Mesh mesh = eng::MakeClosedMesh(int(state.range(0)), 1);
    std::vector<double> first, later;
    for (auto _ : state) {
        state.PauseTiming();
        auto scene = std::make_unique<Scene>(mesh);
        state.ResumeTiming();
        if (!scene->state) {
            state.SkipWithError("the puzzle's assets are missing (set PELMORA_ASSETS)");
            return;
        }
        const auto s0 = Clock::now();
        scene->Start();
        first.push_back(Micros(s0, Clock::now()));
        for (int i = 0; i < 1000 && !scene->state->PuzzleSetUp; ++i) {
            const auto a = Clock::now();
            scene->t.world.Step(kFrame);
            later.push_back(Micros(a, Clock::now()));
        }
        state.PauseTiming();
        scene.reset();
        state.ResumeTiming();
    }
    state.counters["first_frame_median_us"] = Quantile(first, 0.5);
    state.counters["later_median_us"] = Quantile(later, 0.5);
    state.counters["later_max_us"] = Quantile(later, 1.0);
    state.counters["later_frames"] = double(later.size()) / double(first.size());
}
BENCHMARK(BM_SetupFrames)->ArgName("triangles")->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(5);

// Drives one hand through the frames of a stroke, as the scripted player does.
struct Hand {
    eng::ScriptedXrBackend& xr;
    eng::World& world;
    std::vector<double>& frameUs;
    static constexpr int kSettle = 3;
    static constexpr glm::vec3 kFree{0.35f, 1.25f, 0.0f};

    void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            const auto a = Clock::now();
            world.Step(kFrame);
            frameUs.push_back(Micros(a, Clock::now()));
        }
    }
    void MoveTo(glm::vec3 p) {
        xr.SetPose(eng::XrNode::RightHand, {p, {1, 0, 0, 0}});
        Frames(kSettle);
    }
    void Trigger(bool down) {
        xr.SetButton(eng::XrNode::RightHand, eng::XrButton::Trigger, down);
        Frames(kSettle);
    }
    // Press at `a`, out to the free point, release at `b`, back out.
    void Stroke(glm::vec3 a, glm::vec3 b, bool press) {
        MoveTo(a);
        if (press) Trigger(true);
        MoveTo(kFree);
        MoveTo(b);
        if (press) Trigger(false);
        MoveTo(kFree);
    }
};

void BM_LineInScene(benchmark::State& state) {
    eng::Log::SetStderrEnabled(false);
    const eng::Mesh mesh = eng::MakeClosedMesh(int(state.range(0)), 1);
    constexpr int kLines = 150;
    std::vector<double> lineUs, idleUs;
    int made = 0;
    for (auto _ : state) {
        Scene scene(mesh);
        if (!scene.state) {
            state.SkipWithError("the puzzle's assets are missing (set PELMORA_ASSETS)");
            return;
        }
        scene.Start();
        eng::World& world = scene.t.world;
        scene.t.xr->SetPose(eng::XrNode::LeftHand, {{-0.35f, 1.25f, 0}, {1, 0, 0, 0}});
        scene.t.xr->SetPose(eng::XrNode::RightHand, {Hand::kFree, {1, 0, 0, 0}});
        world.StepSeconds(3.5); // the vertices have popped in
        // Edges spread over the model in a seeded order.
        const std::vector<std::pair<int, int>> edges = bench::EdgesInSeededOrder(mesh, 11);
        const auto position = [&](int id) { return scene.state->Vertex(id)->Owner().Position(); };
        for (int i = 0; i < kLines && i < int(edges.size()); ++i) {
            const auto [a, b] = edges[std::size_t(i)];
            std::vector<double> frames;
            Hand hand{*scene.t.xr, world, frames};
            hand.Stroke(position(a), position(b), true);
            double sum = 0;
            for (double f : frames) sum += f;
            frames.clear();
            hand.Stroke(position(a), position(b), false);
            double idle = 0;
            for (double f : frames) idle += f;
            lineUs.push_back(sum - idle);
            idleUs.push_back(idle);
            const auto& joined = scene.state->Vertex(a)->TrueConnections;
            made += std::find(joined.begin(), joined.end(), b) != joined.end();
        }
    }
    if (made == 0) state.SkipWithError("no line was made");
    state.counters["lines_made"] = made;
    state.counters["line_median_us"] = Quantile(lineUs, 0.5);
    state.counters["line_p99_us"] = Quantile(lineUs, 0.99);
    state.counters["idle_stroke_median_us"] = Quantile(idleUs, 0.5);
}
BENCHMARK(BM_LineInScene)->ArgName("triangles")->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace

// --big adds the 100k-triangle solve, which takes minutes.
int main(int argc, char** argv) {
    std::vector<char*> args(argv, argv + argc);
    const auto big = std::find_if(args.begin(), args.end(), [](char* a) { return std::strcmp(a, "--big") == 0; });
    if (big != args.end()) {
        args.erase(big);
        benchmark::RegisterBenchmark("BM_PlayerFrame", BM_PlayerFrame)
            ->ArgNames({"triangles", "sway"})
            ->Args({100000, 1})
            ->Unit(benchmark::kMillisecond)
            ->Iterations(1);
    }
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
