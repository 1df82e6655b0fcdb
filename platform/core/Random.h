#pragma once
#include <cstdint>

#include <glm/vec2.hpp>
#include <glm/vec3.hpp>

namespace wy {

// One seeded generator for the whole game, so a run with the same seed replays exactly.
class Random {
public:
    static void InitState(uint64_t seed);
    static uint64_t Seed();

    static float value();                         // [0, 1]
    static float Range(float min, float max);     // [min, max]
    static int Range(int min, int maxExclusive);  // [min, max), min when the range is empty
    static glm::vec3 insideUnitSphere();
    static glm::vec3 onUnitSphere();
    static glm::vec2 insideUnitCircle();
    static uint32_t NextU32();
};

}  // namespace wy
