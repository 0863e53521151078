// The puzzle scene as the player meets it on a large model: the set-up (one
// vertex object per model vertex, with its touch volume, sphere, label and
// counter) and the first 200 frames, in which the vertices pop in with their
// bubble sounds (within the pop-in's limits on bubbles at once). Reports
// set-up time (all its frames), median, p99 and max of those frames, and the heap: peak
// during the run and what stays per vertex. A second benchmark splits a
// vertex's memory into its parts, a third a line's.
//
// The heap is counted by replacing the global allocation functions, so the
// figures are exact bytes asked for (allocator overhead not included).
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSpatializer.h"
#include "engine/base/Log.h"
#include "engine/mesh/MeshGenerators.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Primitives.h"
#include "engine/render/TextMesh.h"
#include "engine/scene/Collider.h"
#include "engine/scene/World.h"
#include "mesh_scene/Mesh_Line.h"
#include "mesh_scene/Mesh_PrismRenderer.h"
#include "mesh_scene/Mesh_VertexData.h"
#include "mesh_scene/SO_MeshState.h"
#include "tests/support/PuzzleScene.h"

#include "bench/HeapCounter.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>

namespace {

constexpr int kFrames = 200;

double Quantile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, std::size_t(q * double(v.size() - 1) + 0.5))];
}

void BM_PuzzleSceneStart(benchmark::State& state) {
    eng::Log::SetStderrEnabled(false);
    const eng::Mesh mesh = eng::MakeClosedMesh(int(state.range(0)), 1);
    const double vertices = double(mesh.positions.size());
    std::vector<double> frames, setups;
    double peakBytes = 0, keptBytes = 0;
    for (auto _ : state) {
        const std::int64_t base = heap::Live();
        heap::ResetPeak();
        const auto t0 = std::chrono::steady_clock::now();
        auto scene = std::make_unique<testing_support::PuzzleScene>(mesh);
        const auto t1 = std::chrono::steady_clock::now();
        setups.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        if (scene->state->Vertexes.size() != mesh.positions.size()) state.SkipWithError("the puzzle was not built");
        keptBytes = double(heap::Live() - base);
        for (int i = 0; i < kFrames; ++i) {
            const auto a = std::chrono::steady_clock::now();
            scene->t.Frame();
            const auto b = std::chrono::steady_clock::now();
            frames.push_back(std::chrono::duration<double, std::milli>(b - a).count());
        }
        peakBytes = double(heap::Peak() - base);
        state.PauseTiming();
        scene.reset();
        state.ResumeTiming();
    }
    state.counters["vertices"] = vertices;
    state.counters["setup_ms"] = Quantile(setups, 0.5);
    state.counters["frame_median_ms"] = Quantile(frames, 0.5);
    state.counters["frame_p99_ms"] = Quantile(frames, 0.99);
    state.counters["frame_max_ms"] = Quantile(frames, 1.0);
    state.counters["peak_MB"] = peakBytes / 1e6;
    state.counters["bytes_per_vertex"] = keptBytes / vertices;
    state.counters["peak_bytes_per_vertex"] = peakBytes / vertices;
}
BENCHMARK(BM_PuzzleSceneStart)->Arg(1000)->Arg(10000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_PuzzleSceneStart)->Arg(100000)->Unit(benchmark::kMillisecond)->Iterations(1);

// Heap per vertex of each part of the vertex template, cloned n times into a
// live scene: the bare object, its touch volume (after the physics step that
// adds it), the sphere child, the label child, the vertex component, and one
// sound voice (the source and spatializer each play adds for its duration).
void BM_VertexMemoryByPart(benchmark::State& state) {
    eng::Log::SetStderrEnabled(false);
    const int n = int(state.range(0));
    auto sphereMesh = eng::MakeSphereMesh(0.5f, 1);
    auto material = std::make_shared<eng::Material>("Vertex", "Lit");
    double bytes[6] = {};
    for (auto _ : state) {
        for (int part = 0; part < 6; ++part) {
            eng::World world;
            world.GetClock().SetFixedFrameTime(1.0f / 90.0f);
            world.GetClock().SetPhysicsStepTime(1.0f / 90.0f);
            eng::Scene& scene = world.CreateScene("bench");
            eng::GameObject& root = scene.CreateObject("model");
            eng::GameObject& templ = scene.CreateTemplate("vertex");
            templ.SetTag("Vertex");
            if (part >= 1) eng::Collider::AddSphere(templ, 0.01f);
            if (part >= 2) {
                eng::GameObject& sphere = templ.AddChild("sphere");
                sphere.Add<eng::MeshFilter>(sphereMesh);
                sphere.Add<eng::MeshRenderer>(material);
            }
            if (part >= 3) templ.AddChild("label").Add<eng::TextMesh>().text = "6";
            if (part >= 4) templ.Add<Vorn::MeshScene::Mesh_VertexData>();
            world.Step(1.0f / 90.0f);
            const std::int64_t base = heap::Live();
            std::vector<eng::GameObject*> made;
            made.reserve(std::size_t(n));
            for (int i = 0; i < n; ++i) {
                eng::GameObject& v = world.Clone(templ, &root);
                v.SetLocalPosition({float(i) * 0.03f, 0, 0});
                made.push_back(&v);
            }
            if (part == 5)
                for (eng::GameObject* v : made) {
                    v->Add<eng::AudioSource>();
                    v->Add<eng::AudioSpatializer>();
                }
            world.Step(1.0f / 90.0f);
            bytes[part] = double(heap::Live() - base) / n;
        }
    }
    state.counters["object"] = bytes[0];
    state.counters["+collider"] = bytes[1] - bytes[0];
    state.counters["+sphere"] = bytes[2] - bytes[1];
    state.counters["+label"] = bytes[3] - bytes[2];
    state.counters["+vertex"] = bytes[4] - bytes[3];
    state.counters["+voice"] = bytes[5] - bytes[4];
    state.counters["total"] = bytes[5];
}
BENCHMARK(BM_VertexMemoryByPart)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(1);

// Heap per line of the scene's own line template, cloned n times under the
// model as the connection handler does and placed between two points: the
// line as cloned and placed, then its touch volume (after the physics step
// that adds it).
void BM_LineMemory(benchmark::State& state) {
    eng::Log::SetStderrEnabled(false);
    const int n = int(state.range(0));
    double placed = 0, total = 0;
    for (auto _ : state) {
        testing_support::PuzzleScene scene(eng::MakeClosedMesh(200, 1));
        eng::GameObject* templ = scene.state->LineTemplate.get();
        eng::GameObject* model = scene.state->Vertex(0) ? scene.state->Vertex(0)->Owner().Parent() : nullptr;
        if (!templ || !model) {
            state.SkipWithError("the puzzle scene has no line template");
            return;
        }
        const std::int64_t base = heap::Live();
        for (int i = 0; i < n; ++i) {
            eng::GameObject& line = scene.t.world.Clone(*templ, model);
            const glm::vec3 a{float(i % 300) * 0.03f, float(i / 300) * 0.03f, 0};
            line.Get<Vorn::MeshScene::Mesh_PrismRenderer>()->SetPoints(a, a + glm::vec3(0.02f, 0, 0.01f));
        }
        placed = double(heap::Live() - base) / n;
        scene.t.Frame();
        total = double(heap::Live() - base) / n;
    }
    state.counters["placed"] = placed;
    state.counters["+volume"] = total - placed;
    state.counters["total"] = total;
}
BENCHMARK(BM_LineMemory)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(1);

} // namespace
