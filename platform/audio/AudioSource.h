#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/content/Reflection.h"
#include "platform/scene/Component.h"

namespace wy {

// A sound playing from an object. Playback time advances with game time times the pitch, starting
// the frame after Play; the mixer reads the clip, time and volume and makes the sound.
class AudioSource : public Component {
public:
    std::string clip;  // a name in AudioClips
    float volume = 1.f;
    float pitch = 1.f;
    bool loop = false;
    bool playOnAwake = true;   // plays the clip each time the source is enabled
    float spatialBlend = 0.f;  // 0 plays flat, 1 fully from the object's position

    // A sound played on top of the clip by PlayOneShot, until it ends.
    struct OneShot {
        std::string clip;
        float volumeScale = 1.f;
        float time = 0.f;
        float length = 0.f;
        int64_t startFrame = 0;
        uint64_t id = 0;  // unique within the source, so the mixer tells equal one-shots apart
    };

    // From the start of the clip; a clip not registered plays for AudioClips::kDefaultLength.
    void Play();
    void Stop();  // the clip and every one-shot
    void Pause();
    void UnPause();
    void PlayOneShot(const std::string& oneShotClip, float volumeScale = 1.f);

    bool isPlaying() const { return playing_ && !paused_; }
    bool isPaused() const { return paused_; }
    float time() const { return time_; }  // seconds into the clip
    void SetTime(float seconds);
    float length() const { return length_; }  // of the clip playing, fixed when it started
    // Counts every Play, so the mixer notices a restart even when the time looks the same.
    uint64_t playCount() const { return playCount_; }
    // Counts every SetTime, so the mixer moves its read position only when the game asks.
    uint64_t seekCount() const { return seekCount_; }
    const std::vector<OneShot>& oneShots() const { return oneShots_; }

    void OnEnable() override;
    void Update() override;
    void OnDisable() override;

    WY_COMPONENT(AudioSource, 0, clip, volume, pitch, loop, playOnAwake, spatialBlend)

private:
    float time_ = 0.f;
    float length_ = 0.f;
    int64_t startFrame_ = 0;
    uint64_t playCount_ = 0;
    uint64_t seekCount_ = 0;
    uint64_t oneShotCount_ = 0;
    bool playing_ = false;
    bool paused_ = false;
    std::vector<OneShot> oneShots_;
};

}  // namespace wy
