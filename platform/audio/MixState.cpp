/*
 * Takes a snapshot of what a scene is playing, which the mixer can read without touching the
 * scene. Capture walks the AudioWorld, works out left and right gains for each source against the
 * first live listener, and looks clips up by name. A source's one-shots share its gains, pitch and
 * pause state, with their own volume scale on top.
 */
#include "platform/audio/MixState.h"

#include <algorithm>

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioWorld.h"
#include "platform/scene/Transform.h"

namespace wy {
namespace {

// Index in the high half, generation in the low: index 3, generation 2 gives 0x300000002, so an
// object reusing the slot under a new generation gets another id.
uint64_t IdOf(const Object& object) {
    Handle h = object.handle();
    return (uint64_t(h.index) << 32) | h.generation;
}

struct Gains {
    float left = 1.f;
    float right = 1.f;
};

Gains GainsOf(AudioSource& source, AudioListener* listener) {
    float volume = std::max(source.volume, 0.f) * std::max(AudioListener::volume, 0.f);
    float blend = std::clamp(source.spatialBlend, 0.f, 1.f);
    if (blend <= 0.f || !listener) return {volume, volume};
    Vec3 offset = source.transform()->position() - listener->transform()->position();
    float distance = glm::length(offset);
    // Stays 1 up to kNearDistance, then falls with distance: twice as far gives 0.5.
    float attenuation = AudioSpatial::kNearDistance / std::max(distance, AudioSpatial::kNearDistance);
    // 1 is straight to the right, -1 straight to the left; a source at the listener's own spot
    // counts as centred, which avoids dividing by zero.
    float side = distance > 1e-4f ? glm::dot(offset / distance, listener->transform()->right()) : 0.f;
    side = std::clamp(side, -1.f, 1.f);
    float left = 1.f - (1.f - AudioSpatial::kFarEar) * std::max(side, 0.f);
    float right = 1.f - (1.f - AudioSpatial::kFarEar) * std::max(-side, 0.f);
    // Blends from flat to spatial: with blend 0.5 and attenuation * ear at 0.5, the result is 0.75
    // of the volume.
    auto mixed = [&](float ear) { return volume * (1.f + blend * (attenuation * ear - 1.f)); };
    return {mixed(left), mixed(right)};
}

}  // namespace

void MixState::Clear() {
    sources.clear();
    oneShots.clear();
}

void MixState::Capture(Scene& scene) {
    Clear();
    auto* world = scene.FindService<AudioWorld>();
    if (!world) return;
    AudioListener* listener = world->listener();
    for (const Ref<AudioSource>& ref : world->sources()) {
        AudioSource* source = ref.get();
        if (!source) continue;
        Gains gains = GainsOf(*source, listener);
        float pitch = std::max(source->pitch, 0.f);
        MixSource& s = sources.emplace_back();
        s.id = IdOf(*source);
        s.clip = source->clip.empty() ? nullptr : AudioClips::Find(source->clip);
        s.gainLeft = gains.left;
        s.gainRight = gains.right;
        s.pitch = pitch;
        s.loop = source->loop;
        // A paused source still counts as playing, or the mixer would release its voice and lose
        // the read position.
        s.playing = source->isPlaying() || source->isPaused();
        s.paused = source->isPaused();
        s.time = source->time();
        s.playCount = source->playCount();
        s.seekCount = source->seekCount();
        for (const AudioSource::OneShot& shot : source->oneShots()) {
            MixOneShot& o = oneShots.emplace_back();
            o.sourceId = s.id;
            o.id = shot.id;
            o.clip = AudioClips::Find(shot.clip);
            float scale = std::max(shot.volumeScale, 0.f);
            o.gainLeft = gains.left * scale;
            o.gainRight = gains.right * scale;
            o.pitch = pitch;
            o.paused = s.paused;
            o.time = shot.time;
        }
    }
}

}  // namespace wy
