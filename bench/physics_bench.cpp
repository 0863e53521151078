// Trigger stepping and volume creation at puzzle scale: tens of thousands of
// small still vertex volumes with the two hand controllers moving through them.
#include "engine/base/Random.h"
#include "engine/physics/PhysicsWorld.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

namespace {

constexpr int kVertexLayer = 0;
constexpr int kHandLayer = 1;

eng::VolumeDesc VertexSphere(eng::Random& rng, float spread) {
    eng::VolumeDesc d;
    d.shape.radius = rng.Range(0.02f, 0.05f);
    d.position = {rng.Range(-spread, spread), rng.Range(-spread, spread), rng.Range(-spread, spread)};
    d.layer = kVertexLayer;
    return d;
}

void AddVertices(eng::PhysicsWorld& world, int count, float spread, std::uint64_t seed) {
    eng::Random rng(seed);
    for (int i = 0; i < count; ++i) world.Add(VertexSphere(rng, spread));
}

// A hand's place at a step: a slow loop through the field, about 1 cm per step.
glm::vec3 HandPath(int hand, int step) {
    const float a = 0.006f * float(step) + 3.0f * float(hand);
    return {1.5f * std::cos(a), 0.5f * std::sin(2.0f * a), 1.5f * std::sin(a)};
}

void BM_Step_50kStill_2Moving(benchmark::State& state) {
    eng::PhysicsWorld world;
    AddVertices(world, 50000, 2.0f, 7);
    eng::VolumeId hands[2];
    for (int h = 0; h < 2; ++h) {
        eng::VolumeDesc d;
        d.shape.radius = 0.05f;
        d.position = HandPath(h, 0);
        d.layer = kHandLayer;
        d.user = 1000000 + h;
        hands[h] = world.Add(d);
    }
    std::vector<eng::TriggerEvent> events;
    world.Step(events);
    int step = 0;
    std::size_t eventCount = 0;
    for (auto _ : state) {
        ++step;
        for (int h = 0; h < 2; ++h)
            world.SetTransform(hands[h], HandPath(h, step), glm::quat(1, 0, 0, 0), glm::vec3(1));
        events.clear();
        world.Step(events);
        eventCount += events.size();
        benchmark::DoNotOptimize(events.data());
    }
    state.counters["events/step"] = benchmark::Counter(double(eventCount) / double(step));
}
BENCHMARK(BM_Step_50kStill_2Moving)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// 500 mixed volumes, every one moved every step.
void BM_Step_500Volumes(benchmark::State& state) {
    eng::PhysicsWorld world;
    eng::Random rng(11);
    std::vector<eng::VolumeId> ids;
    std::vector<glm::vec3> base;
    for (int i = 0; i < 500; ++i) {
        eng::VolumeDesc d;
        d.shape.type = i % 3 == 0 ? eng::ShapeType::Sphere : i % 3 == 1 ? eng::ShapeType::Box : eng::ShapeType::Capsule;
        d.shape.radius = rng.Range(0.03f, 0.1f);
        d.shape.height = 0.3f;
        d.shape.halfExtents = glm::vec3(rng.Range(0.03f, 0.1f));
        d.position = {rng.Range(-1.0f, 1.0f), rng.Range(-1.0f, 1.0f), rng.Range(-1.0f, 1.0f)};
        d.isTrigger = i % 2 == 0;
        ids.push_back(world.Add(d));
        base.push_back(d.position);
    }
    std::vector<eng::TriggerEvent> events;
    world.Step(events);
    state.counters["pairs"] = double(events.size() / 2);
    int step = 0;
    std::size_t eventCount = 0;
    for (auto _ : state) {
        ++step;
        const float t = 0.02f * float(step);
        for (std::size_t i = 0; i < ids.size(); ++i) {
            const float phase = float(i);
            const glm::vec3 offset{0.1f * std::sin(t + phase), 0.1f * std::cos(1.3f * t + phase), 0.0f};
            world.SetTransform(ids[i], base[i] + offset, glm::angleAxis(t + phase, glm::vec3(0, 1, 0)), glm::vec3(1));
        }
        events.clear();
        world.Step(events);
        eventCount += events.size();
        benchmark::DoNotOptimize(events.data());
    }
    state.counters["events/step"] = benchmark::Counter(double(eventCount) / double(step));
}
BENCHMARK(BM_Step_500Volumes)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// Adding a puzzle's vertices, until they can be found: in random order, and in grid order, the order a
// generated model tends to list them in.
void BM_Add_50k(benchmark::State& state) {
    const bool gridOrder = state.range(0) != 0;
    std::vector<eng::VolumeDesc> descs;
    eng::Random rng(3);
    for (int i = 0; i < 50000; ++i) {
        eng::VolumeDesc d = VertexSphere(rng, 2.0f);
        if (gridOrder)
            d.position = {-2.0f + 0.1f * float(i % 40), -2.0f + 0.1f * float(i / 40 % 40),
                          -2.0f + 0.1f * float(i / 1600)};
        descs.push_back(d);
    }
    for (auto _ : state) {
        auto world = std::make_unique<eng::PhysicsWorld>();
        for (const eng::VolumeDesc& d : descs) world->Add(d);
        // Added volumes enter the broadphase tree together at the next step
        // or raycast: a short ray makes that part of the cost.
        benchmark::DoNotOptimize(world->Raycast(glm::vec3(9), glm::vec3(1, 0, 0), 0.01f));
        state.PauseTiming();
        world.reset();
        state.ResumeTiming();
    }
}
BENCHMARK(BM_Add_50k)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The Step right after adding them all, which finds every initial overlap.
void BM_FirstStep_50k(benchmark::State& state) {
    for (auto _ : state) {
        state.PauseTiming();
        eng::PhysicsWorld world;
        AddVertices(world, 50000, 2.0f, 7);
        std::vector<eng::TriggerEvent> events;
        state.ResumeTiming();
        world.Step(events);
        state.counters["events"] = double(events.size());
    }
}
BENCHMARK(BM_FirstStep_50k)->Unit(benchmark::kMillisecond)->Iterations(3);

// Every physics step of a puzzle's start, timed one by one: `n` vertex
// volumes added in mesh order (neighbours one after another, the order that
// used to pile the broadphase tree into a chain), then 200 steps with both
// hands moving. With range(1) set, every step also adds a line volume
// between two neighbouring vertices, as the player connects them. Reports
// the first step (which finds every initial overlap), the median and the
// slowest of the others: no step may cost much more than the median.
void BM_StepCostOverRun(benchmark::State& state) {
    const int n = int(state.range(0));
    const bool addLines = state.range(1) != 0;
    constexpr int kSteps = 200;
    const int side = int(std::ceil(std::sqrt(double(n))));
    auto gridPoint = [side](int i) {
        return glm::vec3(-2.0f + 4.0f * float(i % side) / float(side), -2.0f + 4.0f * float(i / side) / float(side),
                         0.1f * std::sin(0.05f * float(i)));
    };
    std::vector<double> steps, first;
    for (auto _ : state) {
        eng::PhysicsWorld world;
        eng::Random rng(5);
        for (int i = 0; i < n; ++i) {
            eng::VolumeDesc d;
            d.shape.radius = 0.6f * 4.0f / float(side);
            d.position = gridPoint(i);
            d.layer = kVertexLayer;
            world.Add(d);
        }
        eng::VolumeId hands[2];
        for (int h = 0; h < 2; ++h) {
            eng::VolumeDesc d;
            d.shape.radius = 0.05f;
            d.position = HandPath(h, 0);
            d.layer = kHandLayer;
            hands[h] = world.Add(d);
        }
        std::vector<eng::TriggerEvent> events;
        for (int step = 0; step <= kSteps; ++step) {
            const auto a = std::chrono::steady_clock::now();
            for (int h = 0; h < 2; ++h)
                world.SetTransform(hands[h], HandPath(h, step), glm::quat(1, 0, 0, 0), glm::vec3(1));
            if (addLines && step > 0) {
                const int from = int(rng.Range(0.0f, float(n - 2)));
                eng::VolumeDesc line;
                line.shape.type = eng::ShapeType::Capsule;
                line.shape.radius = 0.005f;
                line.shape.height = 4.0f / float(side) + 0.01f;
                line.position = 0.5f * (gridPoint(from) + gridPoint(from + 1));
                line.rotation = glm::angleAxis(1.5707963f, glm::vec3(0, 0, 1));
                line.layer = kHandLayer;
                world.Add(line);
            }
            events.clear();
            world.Step(events);
            const auto b = std::chrono::steady_clock::now();
            (step == 0 ? first : steps).push_back(std::chrono::duration<double, std::milli>(b - a).count());
            benchmark::DoNotOptimize(events.data());
        }
    }
    std::sort(steps.begin(), steps.end());
    std::sort(first.begin(), first.end());
    state.counters["first_step_ms"] = first[first.size() / 2];
    state.counters["median_step_ms"] = steps[steps.size() / 2];
    state.counters["max_step_ms"] = steps.back();
}
BENCHMARK(BM_StepCostOverRun)
    ->ArgsProduct({{1000, 10000, 100000}, {0, 1}})
    ->ArgNames({"volumes", "lines"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(1);

} // namespace
