// Costs of the scene core: a frame over many live components, cloning a
// template, and end-of-frame destruction.
#include "engine/scene/Collider.h"
#include "engine/scene/World.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace {

struct Spinner : eng::Component {
    float angle = 0;
    void OnUpdate() override { angle += GetWorld().GetClock().DeltaTime(); }
};

struct Idle : eng::Component {
    int value = 0;
};

void BM_Frame_UpdatingComponents(benchmark::State& state) {
    eng::World world;
    world.GetClock().SetFixedFrameTime(1.0f / 90.0f);
    eng::Scene& scene = world.CreateScene("bench");
    for (int i = 0; i < state.range(0); ++i) {
        eng::GameObject& o = scene.CreateObject("o");
        o.Add<Spinner>();
        o.Add<Idle>(); // no per-frame hook: costs nothing per frame
    }
    world.Step(0);
    for (auto _ : state) world.Step(0);
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Frame_UpdatingComponents)->Arg(1000)->Arg(100000)->Unit(benchmark::kMicrosecond);

void BM_CloneAndDestroy_VertexLikeTemplate(benchmark::State& state) {
    eng::World world;
    world.GetClock().SetFixedFrameTime(1.0f / 90.0f);
    eng::Scene& scene = world.CreateScene("bench");
    eng::GameObject& templ = scene.CreateTemplate("vertex");
    eng::Collider::AddSphere(templ, 0.03f);
    templ.Add<Idle>();
    templ.AddChild("sphere").Add<Idle>();
    templ.AddChild("label").Add<Idle>();
    eng::GameObject& parent = scene.CreateObject("model");
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        for (int i = 0; i < count; ++i) {
            eng::GameObject& v = world.Clone(templ, &parent);
            v.SetLocalPosition({0.1f * (i % 32), 0.1f * (i / 32 % 32), 0.1f * (i / 1024)}); // apart, as puzzle vertices
        }
        world.Step(0);
        for (std::size_t i = 0; i < parent.ChildCount(); ++i) world.Destroy(parent.Child(i));
        world.Step(0);
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_CloneAndDestroy_VertexLikeTemplate)->Arg(1000)->Unit(benchmark::kMillisecond);

// Cloning n vertex-like objects under one parent, placed one after another
// along a line (the order a model lists its vertices in), up to the physics
// step that puts their volumes into the world. The cost per clone must stay
// the same from 10,000 to 100,000: compare items_per_second.
void BM_CloneMany(benchmark::State& state) {
    const int count = static_cast<int>(state.range(0));
    for (auto _ : state) {
        state.PauseTiming();
        auto world = std::make_unique<eng::World>();
        world->GetClock().SetFixedFrameTime(1.0f / 90.0f);
        world->GetClock().SetPhysicsStepTime(1.0f / 90.0f);
        eng::Scene& scene = world->CreateScene("bench");
        eng::GameObject& templ = scene.CreateTemplate("vertex");
        eng::Collider::AddSphere(templ, 0.01f);
        templ.Add<Idle>();
        templ.AddChild("sphere").Add<Idle>();
        eng::GameObject& parent = scene.CreateObject("model");
        state.ResumeTiming();
        for (int i = 0; i < count; ++i) world->Clone(templ, &parent).SetLocalPosition({0.03f * float(i), 0, 0});
        world->Step(0);
        state.PauseTiming();
        world.reset();
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * count);
}
BENCHMARK(BM_CloneMany)->Arg(10000)->Arg(100000)->Unit(benchmark::kMillisecond);

} // namespace
