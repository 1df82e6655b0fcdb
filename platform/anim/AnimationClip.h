#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/tween/Ease.h"

namespace wy {

// Which local value of a transform a track drives. Rotation keys are Euler angles in degrees, so a key
// may turn past 180 degrees and the turn between keys is the one written.
enum class AnimChannel : uint8_t { Position, Rotation, Scale };

struct AnimationKey {
    float time = 0.f;
    Vec3 value{0.f};
};

// One channel of one transform, named by its path below the animated object ("" is the object itself).
struct AnimationTrack {
    std::string target;
    AnimChannel channel = AnimChannel::Position;
    Ease ease = Ease::Linear;        // between each pair of keys
    std::vector<AnimationKey> keys;  // at least one, times never decreasing

    // Held at the first key before it and at the last after it.
    Vec3 Sample(float time) const;
};

struct AnimationClip {
    std::string name;
    float length = 1.f;
    bool loop = false;
    std::vector<AnimationTrack> tracks;

    // Where in the clip a state that has played `elapsed` seconds stands: wrapped when looped, else held
    // at the end.
    float TimeAt(float elapsed) const;
};

}  // namespace wy
