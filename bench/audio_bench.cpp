// The audio output's share of a frame: 32 playing sources moving about a
// listener on a moving head, sent to OpenAL after the late updates. The
// device is OpenAL's null output (ALSOFT_DRIVERS=null), which mixes on its
// own thread as a sound card's driver does, so the frame pays only for what
// the main thread does; the loopback device's mixing, which --audio-out runs
// on the main thread, is measured on its own. Starting a prepared clip must
// not touch the heap.
#include "bench/HeapCounter.h"
#include "engine/assets/AssetDatabase.h"
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioListener.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/OpenAlAudioBackend.h"
#include "engine/scene/World.h"

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

constexpr float kFrame = 1.0f / 90.0f;

// Moves its object on a circle, as a hand or a flying firework would.
struct Orbit final : eng::Component {
    float radius = 1.0f, speed = 1.0f, phase = 0.0f;
    void OnUpdate() override {
        const float a = phase + speed * float(GetWorld().GetClock().Time());
        Owner().SetPosition({radius * std::cos(a), 1.5f + 0.2f * std::sin(2 * a), radius * std::sin(a)});
    }
};

// The head turns and sways.
struct Head final : eng::Component {
    void OnUpdate() override {
        const float t = float(GetWorld().GetClock().Time());
        Owner().SetPosition({0.05f * std::sin(t), 1.7f, 0.05f * std::cos(t)});
        Owner().SetRotation(glm::angleAxis(0.5f * std::sin(0.7f * t), glm::vec3(0, 1, 0)));
    }
};

struct Bench {
    eng::AssetDatabase assets;
    eng::World world;
    std::vector<eng::AudioSource*> sources;
    eng::AudioClip* clip = nullptr;

    explicit Bench(std::unique_ptr<eng::OpenAlAudioBackend> backend) {
        eng::AudioSystem::Get().SetBackend(std::move(backend));
        world.GetClock().SetFixedFrameTime(kFrame);
        clip = &assets.Create<eng::AudioClip>("tone", [](eng::AudioClip& c) {
            eng::ToneSettings tone;
            tone.frequency = 440.0f;
            tone.duration = 2.0f;
            c.Generate(tone);
        });
        eng::AudioSystem::Get().Prepare(*clip);
        eng::Scene& scene = world.CreateScene("bench");
        eng::GameObject& head = scene.CreateObject("head");
        head.Add<Head>();
        head.Add<eng::AudioListener>();
        for (int i = 0; i < 32; ++i) {
            eng::GameObject& o = scene.CreateObject("source");
            auto& orbit = o.Add<Orbit>();
            orbit.radius = 0.5f + 0.1f * float(i);
            orbit.phase = 0.2f * float(i);
            auto& source = o.Add<eng::AudioSource>();
            source.playOnAwake = false;
            source.clip = clip;
            source.loop = true;
            source.spatialBlend = 1.0f;
            sources.push_back(&source);
        }
    }
    ~Bench() {
        sources.clear();
        eng::AudioSystem::Get().SetBackend(nullptr);
    }
};

std::unique_ptr<eng::OpenAlAudioBackend> NullDevice(benchmark::State& state) {
    std::string error;
    auto device = eng::OpenAlAudioBackend::OpenDevice({}, error);
    if (!device) state.SkipWithError(("no OpenAL device: " + error).c_str());
    return device;
}

// The frame with and without its audio: the difference is the audio output's work.
void BM_Frame_32PlayingSources(benchmark::State& state) {
    const bool playing = state.range(0) != 0;
    auto device = NullDevice(state);
    if (!device) return;
    Bench bench(std::move(device));
    if (playing)
        for (auto* s : bench.sources) s->Play();
    bench.world.Step(0);
    for (auto _ : state) bench.world.Step(0);
    state.SetLabel(playing ? "32 playing" : "silent (the same objects moving)");
}
BENCHMARK(BM_Frame_32PlayingSources)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// Mixing one frame of 32 voices on the loopback device (what --audio-out adds per frame).
void BM_LoopbackMix_32Voices(benchmark::State& state) {
    std::string error;
    auto loopback = eng::OpenAlAudioBackend::OpenLoopback({}, error);
    if (!loopback) {
        state.SkipWithError(error.c_str());
        return;
    }
    eng::OpenAlAudioBackend& backend = *loopback;
    Bench bench(std::move(loopback));
    for (auto* s : bench.sources) s->Play();
    bench.world.Step(0);
    std::vector<float> frame(2 * std::size_t(std::lround(kFrame * backend.SampleRate())));
    for (auto _ : state) {
        backend.Render(frame.data(), frame.size() / 2);
        benchmark::DoNotOptimize(frame.data());
    }
}
BENCHMARK(BM_LoopbackMix_32Voices)->Unit(benchmark::kMicrosecond);

// Play and Stop of a prepared clip, with 31 others playing; heap bytes taken per start.
void BM_StartClip(benchmark::State& state) {
    auto device = NullDevice(state);
    if (!device) return;
    Bench bench(std::move(device));
    for (std::size_t i = 1; i < bench.sources.size(); ++i) bench.sources[i]->Play();
    eng::AudioSource& source = *bench.sources[0];
    source.Play(); // the first start lists the source; later ones reuse the place
    source.Stop();
    std::int64_t allocated = 0;
    for (auto _ : state) {
        heap::ResetPeak();
        const std::int64_t before = heap::Live();
        source.Play();
        allocated += heap::Peak() - before;
        source.Stop();
    }
    state.counters["heap_bytes_per_start"] = double(allocated) / double(state.iterations());
}
BENCHMARK(BM_StartClip)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv) {
    // OpenAL's silent output, on any machine; set before OpenAL reads its settings.
    ::setenv("ALSOFT_DRIVERS", "null", 1);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
