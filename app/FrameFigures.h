#pragma once
// The figures of a run's game work per frame, as both --autoplay and the
// frame benchmark report them, so that the two always agree: the median, the
// 99th percentile and the slowest frame (the value at the rounded rank
// q * (n - 1) of the sorted times), where the slowest fell (0 is the first
// frame) and how many frames were past a 90 Hz headset's whole frame.
#include <algorithm>
#include <cstddef>
#include <span>
#include <vector>

namespace app {

// A 90 Hz headset's whole frame, in microseconds.
inline constexpr double kHeadsetFrameMicros = 11100;

struct FrameFigures {
    double median = 0, p99 = 0, max = 0;
    std::size_t maxAt = 0;     // index of the slowest frame in the run
    std::size_t overFrame = 0; // frames over kHeadsetFrameMicros
};

// `q` in 0..1 of `micros` (any order); 0 for none.
inline double FrameQuantile(std::span<const double> times, double q) {
    if (times.empty()) return 0;
    std::vector<double> micros(times.begin(), times.end());
    const std::size_t rank = std::min(micros.size() - 1, std::size_t(q * double(micros.size() - 1) + 0.5));
    std::nth_element(micros.begin(), micros.begin() + std::ptrdiff_t(rank), micros.end());
    return micros[rank];
}

// `micros` in the order the frames ran.
inline FrameFigures FiguresOf(std::span<const double> micros) {
    FrameFigures f;
    if (micros.empty()) return f;
    f.median = FrameQuantile(micros, 0.5);
    f.p99 = FrameQuantile(micros, 0.99);
    const auto slowest = std::max_element(micros.begin(), micros.end());
    f.max = *slowest;
    f.maxAt = std::size_t(slowest - micros.begin());
    f.overFrame =
        std::size_t(std::count_if(micros.begin(), micros.end(), [](double us) { return us > kHeadsetFrameMicros; }));
    return f;
}

} // namespace app
