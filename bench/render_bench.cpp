// Rendering a puzzle view offscreen at 1280 x 720: 500 labelled vertex
// spheres, 1,500 prism lines with end caps, a face mesh of 1,000 triangles
// and the sky, built from engine components the way the puzzle scene builds
// them. Frames end with glFinish so that the GPU's (llvmpipe's) work counts;
// reading the picture back is measured on its own. Also: the time from
// nothing to the first finished frame, offscreen and with a window.
//
// The lines' prisms turn about their axes and the caps and labels to the
// camera in the vertex stage, as the game sets them up; "samples" -1 is the
// renderer's default (none on llvmpipe, 4x on GPUs). BM_RenderGamePuzzleView
// draws the game's own puzzle scene instead: a 1,000-triangle model half
// solved, after its vertices have popped in, at the default settings.
#include "engine/base/Log.h"
#include "engine/mesh/MeshGenerators.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshFilter.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/Primitives.h"
#include "engine/render/SkyMaterial.h"
#include "engine/render/TextMesh.h"
#include "engine/render/gl/GlContext.h"
#include "engine/render/gl/Renderer.h"
#include "engine/scene/World.h"
#include "mesh_scene/Mesh_Line.h"
#include "mesh_scene/Mesh_MeshInitializer.h"
#include "mesh_scene/Mesh_VertexData.h"
#include "tests/support/PuzzleScene.h"

#include "bench/MeshEdges.h"

#include <benchmark/benchmark.h>
#include <epoxy/gl.h>
#include <glm/gtc/constants.hpp>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <set>
#include <vector>

namespace {

constexpr int kWidth = 1280, kHeight = 720;
constexpr int kVertices = 500, kLines = 1500, kFaces = 1000;
const glm::vec3 kEye{0, 1.5f, 0};
const glm::vec3 kModelCentre{0, 1.35f, 0.75f};
constexpr float kModelRadius = 0.35f;

eng::MaterialPtr Colored(glm::vec4 c) {
    auto m = std::make_shared<eng::Material>("m", "Lit");
    m->SetColor(c);
    return m;
}

// Vertex positions spread evenly over a sphere (a golden-angle spiral).
std::vector<glm::vec3> VertexPositions() {
    std::vector<glm::vec3> out;
    for (int i = 0; i < kVertices; ++i) {
        const float y = 1.0f - 2.0f * (float(i) + 0.5f) / float(kVertices);
        const float r = std::sqrt(1.0f - y * y);
        const float a = float(i) * glm::pi<float>() * (3.0f - std::sqrt(5.0f));
        out.push_back(kModelCentre + kModelRadius * glm::vec3(r * std::cos(a), y, r * std::sin(a)));
    }
    return out;
}

// Each vertex joined to its nearest neighbours until there are kLines edges.
std::vector<std::pair<int, int>> Edges(const std::vector<glm::vec3>& p) {
    std::set<std::pair<int, int>> edges;
    for (int k = 1; int(edges.size()) < kLines && k < kVertices; ++k)
        for (int i = 0; i < kVertices && int(edges.size()) < kLines; ++i) {
            std::vector<int> order(kVertices);
            for (int j = 0; j < kVertices; ++j) order[j] = j;
            std::partial_sort(order.begin(), order.begin() + k + 1, order.end(),
                              [&](int a, int b) { return glm::distance(p[i], p[a]) < glm::distance(p[i], p[b]); });
            const int j = order[k];
            edges.insert({std::min(i, j), std::max(i, j)});
        }
    return {edges.begin(), edges.end()};
}

void BuildPuzzleView(eng::Scene& scene) {
    eng::GameObject& camera = scene.CreateObject("camera");
    camera.SetPosition(kEye);
    camera.LookAt(kModelCentre);
    camera.Add<eng::Camera>();
    scene.CreateObject("sky").Add<eng::SkyMaterial>(
        eng::MakeSkyMaterial({0.3f, 0.3f, 0.35f, 1}, {0.75f, 0.84f, 0.95f, 1}, {0.45f, 0.62f, 0.9f, 1}));

    eng::GameObject& model = scene.CreateObject("model");
    // Completed faces: flat-shaded triangles, each with its own vertices.
    auto faces = std::make_shared<eng::Mesh>();
    const eng::MeshPtr ball = eng::MakeSphereMesh(kModelRadius * 0.98f, 3);
    for (int t = 0; t < kFaces; ++t)
        for (int k = 0; k < 3; ++k) {
            faces->positions.push_back(kModelCentre + ball->positions[ball->indices[t * 3 + k]]);
            faces->indices.push_back(std::uint32_t(t * 3 + k));
        }
    faces->MarkChanged();
    model.Add<eng::MeshFilter>(faces);
    model.Add<eng::MeshRenderer>(Colored({0.35f, 0.6f, 0.85f, 1}));

    const std::vector<glm::vec3> points = VertexPositions();
    const eng::MeshPtr sphere = eng::MakeSphereMesh(0.5f, 1);
    const eng::MaterialPtr vertexMaterial = Colored({0.95f, 0.95f, 0.97f, 1});
    for (int i = 0; i < kVertices; ++i) {
        eng::GameObject& v = model.AddChild("vertex");
        v.SetPosition(points[i]);
        eng::GameObject& s = v.AddChild("sphere");
        s.SetLocalScale(glm::vec3(0.02f));
        s.Add<eng::MeshFilter>(sphere);
        s.Add<eng::MeshRenderer>(vertexMaterial);
        eng::GameObject& label = v.AddChild("label");
        auto& text = label.Add<eng::TextMesh>();
        text.text = std::to_string(1 + i % 9);
        text.characterSize = 0.012f;
        text.billboard = true;
        text.towardsCamera = 0.011f;
        text.minCapPixels = Vorn::MeshScene::Mesh_VertexData::kLabelCapPixels;
        text.color = Vorn::MeshScene::Mesh_VertexData::kLabelColor;
        text.backing = Vorn::MeshScene::Mesh_VertexData::kLabelBacking;
    }

    const eng::MeshPtr prism = eng::MakePrismMesh();
    const eng::MeshPtr quad = eng::MakeQuadMesh();
    const eng::MaterialPtr lineMaterial = Colored({0.98f, 0.98f, 1.0f, 1});
    constexpr float kWidth = 0.004f;
    for (auto [a, b] : Edges(points)) {
        eng::GameObject& line = model.AddChild("line");
        eng::GameObject& pivot = line.AddChild("pivot");
        pivot.SetPosition(points[a]);
        pivot.LookAt(points[b]);
        pivot.SetLocalScale({kWidth, kWidth, -glm::distance(points[a], points[b])});
        eng::GameObject& mesh = pivot.AddChild("prism").AddChild("prism mesh");
        mesh.SetLocalScale({1, 1, -1});
        mesh.Add<eng::MeshFilter>(prism);
        mesh.Add<eng::MeshRenderer>(lineMaterial).facing = eng::MeshFacing::AboutZ;
        for (glm::vec3 end : {points[a], points[b]}) {
            eng::GameObject& cap = line.AddChild("cap");
            cap.SetPosition(end);
            cap.SetLocalScale(glm::vec3(kWidth));
            cap.Add<eng::MeshFilter>(quad);
            cap.Add<eng::MeshRenderer>(lineMaterial).facing = eng::MeshFacing::ToCamera;
        }
    }
}

struct Setup {
    std::unique_ptr<eng::GlContext> context;
    eng::Renderer renderer;
    eng::World world;
    bool ok = false;

    explicit Setup(int samples) {
        context = eng::GlContext::CreateOffscreen();
        ok = context && renderer.Init({samples, {}});
        BuildPuzzleView(world.CreateScene("puzzle"));
    }
};

double Median(std::vector<double> v) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void BM_RenderPuzzleView(benchmark::State& state) {
    Setup s(int(state.range(0)));
    if (!s.ok) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    s.renderer.Render(s.world, kWidth, kHeight); // uploads
    glFinish();
    std::vector<double> frames;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        s.renderer.Render(s.world, kWidth, kHeight);
        glFinish();
        frames.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    const eng::RenderStats& stats = s.renderer.Stats();
    state.counters["median_ms"] = Median(frames);
    state.counters["draws"] = stats.drawCalls;
    state.counters["triangles"] = double(stats.triangles);
    state.counters["instances"] = stats.meshInstances;
}
BENCHMARK(BM_RenderPuzzleView)
    ->ArgName("samples")
    ->Arg(eng::RendererSettings::kAutoSamples)
    ->Arg(0)
    ->Arg(4)
    ->Unit(benchmark::kMillisecond)
    ->MinTime(2.0);

// The game's puzzle scene on a 1,000-triangle torus, every other edge drawn
// (some faces complete), its vertices popped in, seen from the game's camera
// at the renderer's default settings.
void BM_RenderGamePuzzleView(benchmark::State& state) {
    eng::Log::SetStderrEnabled(false);
    auto context = eng::GlContext::CreateOffscreen();
    eng::Renderer renderer;
    if (!context || !renderer.Init()) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    const eng::Mesh mesh = eng::MakeClosedMesh(1000, 1);
    testing_support::PuzzleScene scene(mesh);
    auto* model = scene.t.world.FindObjectOfType<Vorn::MeshScene::Mesh_MeshInitializer>();
    const std::vector<std::pair<int, int>> edges = bench::UniqueEdges(mesh);
    int n = 0, drawn = 0;
    for (auto [a, b] : edges) {
        if (!model || n++ % 2) continue;
        eng::GameObject& clone = scene.t.world.Clone(*scene.state->LineTemplate, &model->Owner());
        auto* line = clone.Get<Vorn::MeshScene::Mesh_Line>();
        line->InVertex = scene.state->Vertexes[std::size_t(a)];
        line->OutVertex = scene.state->Vertexes[std::size_t(b)];
        if (line->MakeConnection(nullptr))
            ++drawn;
        else
            eng::Destroy(clone);
    }
    scene.t.Seconds(4);
    renderer.Render(scene.t.world, kWidth, kHeight); // uploads
    glFinish();
    std::vector<double> frames;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        renderer.Render(scene.t.world, kWidth, kHeight);
        glFinish();
        frames.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    const eng::RenderStats& stats = renderer.Stats();
    state.counters["median_ms"] = Median(frames);
    state.counters["samples"] = renderer.Samples();
    state.counters["lines"] = drawn;
    state.counters["faces"] = double(scene.state->CompleteTriangles.Count());
    state.counters["draws"] = stats.drawCalls;
    state.counters["triangles"] = double(stats.triangles);
    state.counters["glyphs"] = stats.glyphs;
}
BENCHMARK(BM_RenderGamePuzzleView)->Unit(benchmark::kMillisecond)->MinTime(2.0);

// The frame of the last face: the game's puzzle scene on a 1,000-triangle
// torus with every edge but one drawn (the next to last drawn after the
// first picture, as faces keep coming in a solve), then the last line,
// which completes the model. Times the frames drawn just before and just
// after it and reports what the completion frame sent to the GPU against
// the whole face mesh: the faces grow in place, so only the last ones are
// sent.
void BM_RenderCompletionFrame(benchmark::State& state) {
    eng::Log::SetStderrEnabled(false);
    auto context = eng::GlContext::CreateOffscreen();
    eng::Renderer renderer;
    if (!context || !renderer.Init()) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    const eng::Mesh mesh = eng::MakeClosedMesh(1000, 1);
    const std::vector<std::pair<int, int>> edges = bench::UniqueEdges(mesh);
    std::vector<double> before, completion;
    double sent = 0, faceBytes = 0, faces = 0;
    for (auto _ : state) {
        state.PauseTiming();
        testing_support::PuzzleScene scene(mesh);
        auto* model = scene.t.world.FindObjectOfType<Vorn::MeshScene::Mesh_MeshInitializer>();
        const auto draw = [&](std::pair<int, int> edge) {
            if (!model) return;
            eng::GameObject& clone = scene.t.world.Clone(*scene.state->LineTemplate, &model->Owner());
            auto* line = clone.Get<Vorn::MeshScene::Mesh_Line>();
            line->InVertex = scene.state->Vertexes[std::size_t(edge.first)];
            line->OutVertex = scene.state->Vertexes[std::size_t(edge.second)];
            if (!line->MakeConnection(nullptr)) eng::Destroy(clone);
        };
        for (std::size_t e = 0; e + 2 < edges.size(); ++e) draw(edges[e]);
        scene.t.Seconds(4);
        renderer.Render(scene.t.world, kWidth, kHeight); // uploads
        draw(edges[edges.size() - 2]);
        scene.t.Frame();
        renderer.Render(scene.t.world, kWidth, kHeight);
        glFinish();
        state.ResumeTiming();
        auto t0 = std::chrono::steady_clock::now();
        renderer.Render(scene.t.world, kWidth, kHeight);
        glFinish();
        before.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        state.PauseTiming();
        draw(edges.back());
        scene.t.Frame();
        state.ResumeTiming();
        t0 = std::chrono::steady_clock::now();
        renderer.Render(scene.t.world, kWidth, kHeight);
        glFinish();
        completion.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
        sent = double(renderer.Stats().uploadedBytes);
        faces = double(scene.state->CompleteTriangles.Count());
        if (auto* filter = model ? model->meshFilter.get() : nullptr; filter && filter->mesh)
            faceBytes = double(filter->mesh->positions.size() * sizeof(glm::vec3) +
                               filter->mesh->indices.size() * sizeof(std::uint32_t));
    }
    if (faces < double(mesh.indices.size() / 3)) state.SkipWithError("the model was not completed");
    state.counters["before_ms"] = Median(before);
    state.counters["completion_ms"] = Median(completion);
    state.counters["sent_bytes"] = sent;
    state.counters["face_mesh_bytes"] = faceBytes;
    state.counters["faces"] = faces;
}
BENCHMARK(BM_RenderCompletionFrame)->Unit(benchmark::kMillisecond)->Iterations(5);

void BM_ReadPixels(benchmark::State& state) {
    Setup s(4);
    if (!s.ok) {
        state.SkipWithError("no OpenGL context");
        return;
    }
    s.renderer.Render(s.world, kWidth, kHeight);
    glFinish();
    std::vector<std::uint8_t> rgba;
    std::vector<double> reads;
    for (auto _ : state) {
        const auto t0 = std::chrono::steady_clock::now();
        s.renderer.ReadPixels(rgba);
        reads.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count());
    }
    state.counters["median_ms"] = Median(reads);
}
BENCHMARK(BM_ReadPixels)->Unit(benchmark::kMillisecond)->MinTime(1.0);

// From no context to the first finished frame of the puzzle view: context,
// shaders, font atlas, uploads and the frame itself (the scene is built
// beforehand: that is the game's cost, not the renderer's).
void BM_FirstFrame(benchmark::State& state) {
    const bool windowed = state.range(0) != 0;
    if (windowed && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
        setenv("SDL_VIDEODRIVER", "offscreen", 0); // a window nobody sees
    for (auto _ : state) {
        state.PauseTiming();
        auto world = std::make_unique<eng::World>();
        BuildPuzzleView(world->CreateScene("puzzle"));
        state.ResumeTiming();
        auto context = windowed ? eng::GlContext::CreateWindowed({"Pelmora", kWidth, kHeight, true, false})
                                : eng::GlContext::CreateOffscreen();
        if (!context) {
            state.SkipWithError("no OpenGL context");
            return;
        }
        auto renderer = std::make_unique<eng::Renderer>();
        if (!renderer->Init({4, {}})) {
            state.SkipWithError("renderer did not start");
            return;
        }
        renderer->Render(*world, kWidth, kHeight);
        if (windowed) {
            renderer->Present(kWidth, kHeight);
            context->SwapBuffers();
        }
        glFinish();
        state.PauseTiming();
        renderer.reset();
        world.reset();
        context.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_FirstFrame)->ArgName("window")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(5);

} // namespace
