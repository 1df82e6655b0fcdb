#pragma once
#include <cmath>
#include <cstdint>

namespace wy {

// How linear progress through a tween maps to progress of its value.
enum class Ease : uint8_t { OutQuad, Linear, InCubic, InOutCubic, InOutSine, OutBack };

// What a looped tween does at the end of each loop.
enum class LoopType : uint8_t {
    Restart,      // jumps back to the start value
    Yoyo,         // plays backward on every other loop
    Incremental,  // each loop starts where the last ended and adds the change again
};

// Eased progress for linear progress t; exactly 0 at 0 and 1 at 1, so end values never drift.
inline float EaseAt(Ease ease, float t) {
    if (t <= 0.f) return 0.f;
    if (t >= 1.f) return 1.f;
    switch (ease) {
        case Ease::Linear:
            return t;
        case Ease::OutQuad:
            return 1.f - (1.f - t) * (1.f - t);
        case Ease::InCubic:
            return t * t * t;
        case Ease::InOutCubic: {
            if (t < 0.5f) return 4.f * t * t * t;
            float u = -2.f * t + 2.f;
            return 1.f - u * u * u * 0.5f;
        }
        case Ease::InOutSine:
            return -(std::cos(3.14159265358979f * t) - 1.f) * 0.5f;
        case Ease::OutBack: {
            constexpr float kOvershoot = 1.70158f;
            float u = t - 1.f;
            return 1.f + (kOvershoot + 1.f) * u * u * u + kOvershoot * u * u;
        }
    }
    return t;
}

}  // namespace wy
