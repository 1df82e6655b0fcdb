/*
 * Draws all random values from one shared state, which seeds itself on the first draw if InitState
 * has not run. The floats, ranges and points are all shaped from NextU32, so an added or dropped
 * draw shifts every later result.
 */
#include "platform/core/Random.h"

#include <algorithm>
#include <cmath>

namespace wy {
namespace {

// xoshiro128** seeded through splitmix64: small, fast and identical on every platform.
struct State {
    uint64_t seed = 12345;
    uint32_t s[4] = {0, 0, 0, 0};
    // An all-zero s would yield zeros for good, so NextU32 checks this flag before drawing.
    bool seeded = false;
};

State& G() {
    static State state;
    return state;
}

uint64_t SplitMix(uint64_t& x) {
    // Advances the caller's x, so the second call in SeedState gives a different word.
    uint64_t z = (x += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    return z ^ (z >> 31);
}

uint32_t Rotl(uint32_t x, int k) {
    return (x << k) | (x >> (32 - k));
}

void SeedState(State& st, uint64_t seed) {
    st.seed = seed;
    uint64_t x = seed;
    uint64_t a = SplitMix(x), b = SplitMix(x);
    st.s[0] = uint32_t(a);
    st.s[1] = uint32_t(a >> 32);
    st.s[2] = uint32_t(b);
    st.s[3] = uint32_t(b >> 32);
    st.seeded = true;
}

}  // namespace

void Random::InitState(uint64_t seed) {
    SeedState(G(), seed);
}
uint64_t Random::Seed() {
    return G().seed;
}

uint32_t Random::NextU32() {
    State& st = G();
    if (!st.seeded) SeedState(st, st.seed);
    uint32_t* s = st.s;
    const uint32_t result = Rotl(s[1] * 5, 7) * 9;
    const uint32_t t = s[1] << 9;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = Rotl(s[3], 11);
    return result;
}

float Random::value() {
    // Keeps the top 24 bits, which a float holds exactly; dividing by the largest such value makes
    // 1 reachable.
    return float(NextU32() >> 8) / float((1u << 24) - 1);
}

float Random::Range(float min, float max) {
    return min + (max - min) * value();
}

int Random::Range(int min, int maxExclusive) {
    if (maxExclusive <= min) return min;
    // Worked out in 64 bits, as the span between two ints can exceed an int. For Range(1, 7) the
    // span is 6, and a draw of 13 gives 1 + 1 = 2.
    uint64_t span = uint64_t(int64_t(maxExclusive) - int64_t(min));
    return int(int64_t(min) + int64_t(NextU32() % span));
}

glm::vec3 Random::onUnitSphere() {
    float z = Range(-1.f, 1.f);
    float a = Range(0.f, 6.2831853f);
    float r = std::sqrt(std::max(0.f, 1.f - z * z));
    return {r * std::cos(a), r * std::sin(a), z};
}

glm::vec3 Random::insideUnitSphere() {
    // Volume grows with the cube of the radius; without the root, points would crowd the centre.
    return onUnitSphere() * std::cbrt(value());
}

glm::vec2 Random::insideUnitCircle() {
    float a = Range(0.f, 6.2831853f);
    // Area grows with the square: a value of 0.25 gives radius 0.5.
    float r = std::sqrt(value());
    return {r * std::cos(a), r * std::sin(a)};
}

}  // namespace wy
