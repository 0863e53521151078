// The menu as the player meets it: opening "MainMenu" (its set-up, the pack
// layouts and slots from saved progress, to the end of its first frame), and
// its frames while the pointer sweeps across the slots and pages (rays,
// selections, tweens, spinners and floaters). Reports build_ms, and the
// median, p99 and max of a frame in microseconds.
#include "core/Core_SaveData.h"
#include "engine/base/Log.h"
#include "tests/support/MenuScene.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>

namespace {

using Clock = std::chrono::steady_clock;

double Quantile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, std::size_t(q * double(v.size() - 1) + 0.5))];
}

void BM_MenuOpen(benchmark::State& state) {
    eng::Log::SetStderrEnabled(false);
    testing_support::MenuScene m;
    Vorn::Core::Core_SaveData::SetCurrentPuzzle("Starter Pack", 5);
    std::vector<double> builds;
    for (auto _ : state) {
        const auto t0 = Clock::now();
        m.t.world.LoadScene("MainMenu");
        m.t.Frame(); // built, created and started, first frame done
        builds.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        if (!m.Loaded("MainMenu") || m.all->AllPackLayoutsLoaded.size() != 2)
            state.SkipWithError("the menu was not built");
    }
    state.counters["build_ms"] = Quantile(builds, 0.5);
    state.counters["build_ms_max"] = Quantile(builds, 1.0);
}
BENCHMARK(BM_MenuOpen)->Unit(benchmark::kMillisecond)->Iterations(20);

void BM_MenuFrame(benchmark::State& state) {
    eng::Log::SetStderrEnabled(false);
    testing_support::MenuScene m;
    Vorn::Core::Core_SaveData::SetCurrentPuzzle("Starter Pack", 5);
    m.Open();
    m.t.Seconds(2.5); // grown in
    std::vector<double> frames;
    int frame = 0;
    for (auto _ : state) {
        // The right hand sweeps along the top row and back every 4 s; both rays cast every frame.
        const float phase = std::sin(float(frame) * 0.0175f);
        m.PointAt(glm::vec3(1.2f * phase, 1.9f, 2.2f));
        m.PointAt(glm::vec3(-1.2f * phase, 1.3f, 2.2f), eng::XrNode::LeftHand);
        const auto t0 = Clock::now();
        m.t.Frame();
        frames.push_back(std::chrono::duration<double, std::micro>(Clock::now() - t0).count());
        ++frame;
    }
    state.counters["frame_us_median"] = Quantile(frames, 0.5);
    state.counters["frame_us_p99"] = Quantile(frames, 0.99);
    state.counters["frame_us_max"] = Quantile(frames, 1.0);
}
BENCHMARK(BM_MenuFrame)->Unit(benchmark::kMicrosecond)->Iterations(900);

} // namespace
