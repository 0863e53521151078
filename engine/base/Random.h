#pragma once
// The one seedable source of uniform random numbers. Every random choice the
// game makes draws from it, so a run with the same seed and frame time repeats
// exactly. The generator is our own (xoshiro128**), not a standard-library
// distribution, so the sequence is the same with every compiler and library.
#include <cstdint>

namespace eng {

class Random {
public:
    explicit Random(std::uint64_t seed = 1) { Seed(seed); }

    void Seed(std::uint64_t seed);
    std::uint32_t NextU32();

    // Uniform float in [0, 1] (both ends reachable).
    float Value();
    // Uniform float in [min, max], both ends inclusive; min > max is allowed
    // and swaps the roles of the ends.
    float Range(float min, float max);
    // Uniform integer in [min, maxExclusive); returns min when the range is empty.
    int Range(int min, int maxExclusive);

private:
    std::uint32_t m_s[4];
};

} // namespace eng
