#pragma once
#include <array>
#include <cstdint>
#include <memory>

#include "platform/audio/MixState.h"

namespace wy {

// Turns MixStates into sound: one voice per playing clip and one-shot, each with its own read
// position. No device needed, and Mix never allocates or logs, so the audio callback can call it.
class AudioMixer {
public:
    static constexpr int kMaxVoices = 64;
    // A voice that is cut (stop, restart, source gone) fades over this long instead of clicking.
    static constexpr float kReleaseSeconds = 0.004f;
    // Below this the mix is left alone; above it peaks bend smoothly towards 1.
    static constexpr float kClipKnee = 0.75f;
    static constexpr float kMaxPitch = 16.f;

    // Brings the voices in line with `state`, then overwrites `out` with `frames` interleaved stereo
    // frames at `sampleRate`. The same state may be mixed again: only changes in it start or seek voices.
    void Mix(const MixState& state, float* out, int frames, int sampleRate);
    // Voices making sound, fading ones included.
    int activeVoices() const;
    void Reset();

private:
    enum class Kind : uint8_t { Free, Clip, OneShot, Release };
    struct Voice {
        Kind kind = Kind::Free;
        uint64_t sourceId = 0;
        uint64_t oneShotId = 0;
        std::shared_ptr<const AudioClip> clip;
        double position = 0.0;  // in clip frames
        uint64_t playCount = 0;
        uint64_t seekCount = 0;
        float gainLeft = 0.f, gainRight = 0.f;  // heard now, ramping to the targets over one mix
        float targetLeft = 0.f, targetRight = 0.f;
        float pitch = 1.f;
        float fade = 1.f;
        bool loop = false;
        bool paused = false;
        bool ended = false;
        bool seen = false;
    };

    void Apply(const MixState& state);
    Voice* FindVoice(Kind kind, uint64_t sourceId, uint64_t oneShotId);
    Voice* Allocate();
    void Start(Voice& voice, Kind kind, uint64_t sourceId, const std::shared_ptr<const AudioClip>& clip,
               float time);
    void Release(Voice& voice);
    void Render(Voice& voice, float* out, int frames, int sampleRate);

    std::array<Voice, kMaxVoices> voices_;
};

}  // namespace wy
