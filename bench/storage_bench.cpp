// What saving progress costs the main thread: one SetInt and Save, as the game
// does after every change, on the player's progress file in a temporary
// directory. Saves come a couple of milliseconds apart, about as often as a
// busy frame makes them. Reports the median, p99 and max of the main thread's
// time per save, and the same with Flush() after every save, which is what a
// save cost when the commit ran on the main thread.
#include "engine/base/Log.h"
#include "engine/storage/KeyValueStore.h"

#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr int kSaves = 400;

double Quantile(std::vector<double> v, double q) {
    if (v.empty()) return 0;
    std::sort(v.begin(), v.end());
    return v[std::min(v.size() - 1, std::size_t(q * double(v.size() - 1) + 0.5))];
}

void BM_SetIntAndSave(benchmark::State& state) {
    eng::Log::SetStderrEnabled(false);
    const bool waitForDisk = state.range(0) != 0;
    const fs::path dir = fs::temp_directory_path() / ("pelmora_storage_bench_" + std::to_string(::getpid()));
    std::vector<double> micros;
    for (auto _ : state) {
        fs::remove_all(dir);
        std::unique_ptr<eng::KeyValueStore> store = eng::OpenPersistentStore(dir);
        for (int i = 0; i < kSaves; ++i) {
            const auto t0 = std::chrono::steady_clock::now();
            store->SetInt("TotalNumberOfCompleted", i);
            store->Save();
            if (waitForDisk) store->Flush();
            const auto t1 = std::chrono::steady_clock::now();
            micros.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        if (!store->Flush()) state.SkipWithError("the progress file could not be written");
    }
    fs::remove_all(dir);
    state.counters["save_median_us"] = Quantile(micros, 0.5);
    state.counters["save_p99_us"] = Quantile(micros, 0.99);
    state.counters["save_max_us"] = Quantile(micros, 1.0);
}
BENCHMARK(BM_SetIntAndSave)->ArgName("flush")->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace
