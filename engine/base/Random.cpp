/*
 * Runs a xoshiro128** generator whose four state words Seed fills from one 64-bit seed. NextU32 is
 * the only step that advances the state; Value and both Range forms take one draw from it, except
 * that an empty integer range returns without drawing. Adding or dropping a draw therefore shifts
 * every later number of a seeded run.
 */
#include "engine/base/Random.h"

namespace eng {
namespace {
std::uint64_t SplitMix64(std::uint64_t& x) {
    std::uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}
std::uint32_t Rotl(std::uint32_t x, int k) { return (x << k) | (x >> (32 - k)); }
} // namespace

void Random::Seed(std::uint64_t seed) {
    std::uint64_t x = seed;
    // Each call advances x, so a and b differ. The mixing also keeps seed 0 from leaving all four
    // words zero, a state the generator could never leave.
    const std::uint64_t a = SplitMix64(x), b = SplitMix64(x);
    m_s[0] = static_cast<std::uint32_t>(a);
    m_s[1] = static_cast<std::uint32_t>(a >> 32);
    m_s[2] = static_cast<std::uint32_t>(b);
    m_s[3] = static_cast<std::uint32_t>(b >> 32);
}

std::uint32_t Random::NextU32() {
    const std::uint32_t result = Rotl(m_s[1] * 5, 7) * 9;
    // Must be taken before m_s[1] is changed below.
    const std::uint32_t t = m_s[1] << 9;
    m_s[2] ^= m_s[0];
    m_s[3] ^= m_s[1];
    m_s[1] ^= m_s[2];
    m_s[0] ^= m_s[3];
    m_s[2] ^= t;
    m_s[3] = Rotl(m_s[3], 11);
    return result;
}

float Random::Value() {
    // 24 random bits over 2^24 - 1 reach both 0 and 1 exactly.
    return static_cast<float>(NextU32() >> 8) / static_cast<float>((1u << 24) - 1);
}

float Random::Range(float min, float max) { return min + (max - min) * Value(); }

int Random::Range(int min, int maxExclusive) {
    if (maxExclusive <= min) return min;
    const std::uint64_t span = static_cast<std::uint64_t>(static_cast<std::int64_t>(maxExclusive) - min);
    // Scales 32 random bits to the span without a division: with span 6, a draw of 0x80000000
    // gives 3. The 64-bit span holds even the distance from the lowest to the highest int.
    return static_cast<int>(min + static_cast<std::int64_t>((static_cast<std::uint64_t>(NextU32()) * span) >> 32));
}

} // namespace eng
