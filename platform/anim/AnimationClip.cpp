#include "platform/anim/AnimationClip.h"

#include <algorithm>
#include <cmath>

namespace wy {

Vec3 AnimationTrack::Sample(float time) const {
    if (keys.empty()) return Vec3(0.f);
    if (time <= keys.front().time) return keys.front().value;
    if (time >= keys.back().time) return keys.back().value;
    // The first key after `time`; keys are few, so a search beats any cache.
    auto next = std::upper_bound(keys.begin(), keys.end(), time,
                                 [](float t, const AnimationKey& k) { return t < k.time; });
    const AnimationKey& b = *next;
    const AnimationKey& a = *(next - 1);
    const float span = b.time - a.time;
    const float u = span > 0.f ? (time - a.time) / span : 1.f;
    return a.value + (b.value - a.value) * EaseAt(ease, u);  // unclamped: OutBack overshoots
}

float AnimationClip::TimeAt(float elapsed) const {
    if (elapsed <= 0.f || length <= 0.f) return 0.f;
    if (!loop) return std::min(elapsed, length);
    return std::fmod(elapsed, length);
}

}  // namespace wy
