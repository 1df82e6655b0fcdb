#pragma once
#include <cstdint>
#include <memory>
#include <vector>

namespace wy {

struct AudioClip;
class Scene;

// What one source asks the mixer to play this frame, gains already worked out on the main thread.
struct MixSource {
    uint64_t id = 0;                        // the source's handle
    std::shared_ptr<const AudioClip> clip;  // null or without samples plays nothing
    float gainLeft = 1.f;
    float gainRight = 1.f;
    float pitch = 1.f;
    bool loop = false;
    bool playing = false;
    bool paused = false;
    float time = 0.f;  // seconds into the clip, where a restart or a seek starts reading
    uint64_t playCount = 0;
    uint64_t seekCount = 0;
};

// A one-shot of a source, heard with its source's pitch, pause and gains.
struct MixOneShot {
    uint64_t sourceId = 0;
    uint64_t id = 0;
    std::shared_ptr<const AudioClip> clip;
    float gainLeft = 1.f;
    float gainRight = 1.f;
    float pitch = 1.f;
    bool paused = false;
    float time = 0.f;
};

// A copy of everything a scene plays, handed from the main thread to the audio callback.
struct MixState {
    std::vector<MixSource> sources;
    std::vector<MixOneShot> oneShots;

    // Refills from the scene's live sources and listener; keeps the vectors' capacity.
    void Capture(Scene& scene);
    void Clear();
};

// How far a spatial sound carries: full volume up to kNearDistance, then falling as 1/distance.
struct AudioSpatial {
    static constexpr float kNearDistance = 8.f;
    // A fully spatial sound straight to one side keeps this much in the far ear.
    static constexpr float kFarEar = 0.4f;
};

}  // namespace wy
