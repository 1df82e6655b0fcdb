/*
 * Tracks the playback clock of one source in game time; the sound itself is made elsewhere from
 * the state kept here. Play and SetTime bump counters by which the mixer spots restarts and seeks,
 * while Update advances the clip and its one-shots and drops those that finish. Enabling joins the
 * scene's AudioWorld and may start the clip; disabling stops everything before leaving.
 */
#include "platform/audio/AudioSource.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioWorld.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"

namespace wy {

void AudioSource::Play() {
    if (clip.empty()) {
        std::string where = transform()->Path();
        Log::ErrorOnce("AudioSource no clip " + where, "AudioSource on \"" + where + "\": Play with no clip");
        return;
    }
    length_ = AudioClips::PlaybackLength(clip);
    time_ = 0.f;
    startFrame_ = Time::frameCount();
    playing_ = true;
    paused_ = false;
    ++playCount_;
}

void AudioSource::Stop() {
    playing_ = false;
    paused_ = false;
    time_ = 0.f;
    oneShots_.clear();
}

void AudioSource::Pause() {
    // Pausing an idle source has no effect, so paused_ implies playing_.
    paused_ = playing_;
}

void AudioSource::UnPause() {
    paused_ = false;
}

void AudioSource::SetTime(float seconds) {
    // Before the first Play length_ is 0, so a seek then lands on 0.
    time_ = std::clamp(seconds, 0.f, length_);
    ++seekCount_;
}

void AudioSource::PlayOneShot(const std::string& oneShotClip, float volumeScale) {
    if (oneShotClip.empty()) {
        std::string where = transform()->Path();
        Log::ErrorOnce("AudioSource no one-shot clip " + where,
                       "AudioSource on \"" + where + "\": PlayOneShot with no clip");
        return;
    }
    oneShots_.push_back({oneShotClip, volumeScale, 0.f, AudioClips::PlaybackLength(oneShotClip),
                         Time::frameCount(), ++oneShotCount_});
}

void AudioSource::Update() {
    float step = Time::deltaTime() * std::max(pitch, 0.f);
    int64_t frame = Time::frameCount();
    if (playing_ && !paused_ && startFrame_ != frame) {
        time_ += step;
        if (time_ >= length_) {
            if (loop) {
                // Carries the overshoot into the next round: 2.1 s of a 2 s clip becomes 0.1 s.
                time_ = length_ > 0.f ? std::fmod(time_, length_) : 0.f;
            } else {
                playing_ = false;
                time_ = 0.f;
            }
        }
    }
    // One-shots freeze along with a paused clip.
    if (paused_) return;
    std::erase_if(oneShots_, [&](OneShot& shot) {
        if (shot.startFrame == frame) return false;
        shot.time += step;
        return shot.time >= shot.length;
    });
}

void AudioSource::OnEnable() {
    AudioWorld::Join(this);
    if (playOnAwake && !clip.empty()) Play();
}

void AudioSource::OnDisable() {
    Stop();
    AudioWorld::Leave(this);
}

}  // namespace wy
