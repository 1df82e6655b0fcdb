/*
 * Plays animation clips on transforms and moves between clips by triggers and clip ends. Each
 * LateUpdate binds the controller if it changed, runs the whole fixed steps that the frame time
 * has filled, then poses the transforms with the leftover time. Tick alone advances the clocks,
 * Enter starts a clip and records the pose to blend from, and Pose writes the transforms without
 * changing the clocks. Bind must come before these, as they index the track lists it builds.
 */
#include "platform/anim/Animator.h"

#include <algorithm>

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/scene/GameObject.h"

namespace wy {

// Setting a trigger that is already set does nothing, so two calls cause one switch. A name no
// transition takes is logged but still stored.
void Animator::SetTrigger(std::string_view name) {
    if (IsTriggerSet(name)) return;
    const AnimatorController* file = controllerFile();
    if (file && !file->UsesTrigger(name))
        Log::ErrorOnce(file->file() + "\n" + std::string(name), "Animator: no transition of " + file->file() +
                                                                    " takes the trigger \"" +
                                                                    std::string(name) + "\"");
    triggers_.emplace_back(name);
}

void Animator::ResetTrigger(std::string_view name) {
    std::erase(triggers_, name);
}

bool Animator::IsTriggerSet(std::string_view name) const {
    return std::find(triggers_.begin(), triggers_.end(), name) != triggers_.end();
}

bool Animator::TakeTrigger(const std::string& name) {
    auto it = std::find(triggers_.begin(), triggers_.end(), name);
    if (it == triggers_.end()) return false;
    triggers_.erase(it);
    return true;
}

std::string_view Animator::currentClip() const {
    const AnimatorController* file = controllerFile();
    if (!file || clip_ < 0) return {};
    return file->clips()[size_t(clip_)].name;
}

// Binds first, because a file bound later would enter its start clip over the one asked for. The
// pose is written at once, without waiting for LateUpdate.
bool Animator::Play(std::string_view clip) {
    Bind();
    const AnimatorController* file = controllerFile();
    const int index = file ? file->FindClip(clip) : -1;
    if (index < 0) {
        Log::ErrorOnce("Animator.Play\n" + std::string(clip),
                       "Animator on " + transform()->Path() + ": no clip \"" + std::string(clip) + "\"" +
                           (file ? " in " + file->file() : std::string(" (no animation file)")));
        return false;
    }
    Enter(index, 0.f);
    Pose(0.f);
    return true;
}

// Paths are looked up only when the controller pointer changes, so a child added later under a
// missing path stays undriven until then.
void Animator::Bind() {
    const AnimatorController* file = controllerFile();
    if (file == bound_) return;
    bound_ = file;
    channels_.clear();
    clip_ = -1;
    if (!file) return;
    for (const AnimationClip& clip : file->clips()) {
        auto& channels = channels_.emplace_back();
        for (size_t t = 0; t < clip.tracks.size(); ++t) {
            const std::string& path = clip.tracks[t].target;
            Transform* target = path.empty() ? transform() : transform()->Find(path);
            if (!target)
                Log::ErrorOnce(file->file() + "\n" + transform()->Path() + "\n" + path,
                               file->file() + ": clip \"" + clip.name + "\" track " + std::to_string(t) +
                                   " animates \"" + path + "\", which " + transform()->Path() +
                                   " does not have");
            // Pushed even when null, to keep channel indexes equal to track indexes.
            channels.push_back({target});
        }
    }
    Enter(file->startClip(), 0.f);
}

void Animator::Enter(int clip, float blend) {
    clip_ = clip;
    elapsed_ = 0.f;
    blend_ = blend;
    blendElapsed_ = 0.f;
    // The blend starts from the pose as it stands, whichever clip left it there.
    auto& channels = channels_[size_t(clip)];
    const auto& tracks = bound_->clips()[size_t(clip)].tracks;
    // Only transforms the new clip drives are recorded; others stay where the last clip left them.
    for (size_t i = 0; i < channels.size(); ++i) {
        Channel& c = channels[i];
        if (!c.target) continue;
        switch (tracks[i].channel) {
            case AnimChannel::Position:
                c.fromValue = c.target->localPosition();
                break;
            case AnimChannel::Rotation:
                c.fromRotation = c.target->localRotation();
                break;
            case AnimChannel::Scale:
                c.fromValue = c.target->localScale();
                break;
        }
    }
}

// The order matters: a clip entered by a trigger also advances in this step, while one entered at
// a clip's end starts at 0 and waits for the next.
void Animator::Tick() {
    const AnimatorController& file = *bound_;
    // One trigger switch a step, the first transition in the file's order that takes a set trigger.
    for (const AnimatorTransition& t : file.transitions()) {
        if (t.trigger.empty() || (t.from != AnimatorTransition::kAnyClip && t.from != clip_)) continue;
        if (!TakeTrigger(t.trigger)) continue;
        // Asking for the clip already playing spends the trigger and leaves the clip running.
        if (t.to != clip_) Enter(t.to, t.blend);
        break;
    }
    const float before = elapsed_;
    elapsed_ += kStep * speed;
    // Not scaled by `speed`, so a blend lasts its written time however fast the clip runs.
    blendElapsed_ += kStep;
    const float length = file.clips()[size_t(clip_)].length;
    // True on the step that crosses the end: at speed 1 a 0.5 s clip gets there on step 30, and
    // the small margin absorbs rounding in the sum. A looped clip's elapsed time keeps growing, so
    // its first end is the one that counts.
    if (before < length && elapsed_ + 1e-6f >= length)
        for (const AnimatorTransition& t : file.transitions())
            if (t.trigger.empty() && t.from == clip_) {
                Enter(t.to, t.blend);
                break;
            }
}

void Animator::Pose(float extra) {
    const AnimationClip& clip = bound_->clips()[size_t(clip_)];
    const float at = clip.TimeAt(elapsed_ + extra * speed);
    // With a 0.2 s blend, 0.1 s after entry the weight is 0.5; a blend of 0 gives full weight at
    // once.
    const float weight = blend_ > 0.f ? std::clamp((blendElapsed_ + extra) / blend_, 0.f, 1.f) : 1.f;
    auto& channels = channels_[size_t(clip_)];
    for (size_t i = 0; i < clip.tracks.size(); ++i) {
        Transform* target = channels[i].target.get();
        if (!target) continue;
        const AnimationTrack& track = clip.tracks[i];
        const Vec3 value = track.Sample(at);
        const bool blending = weight < 1.f;  // past the blend the clip's own values stand exactly
        switch (track.channel) {
            case AnimChannel::Position:
                target->SetLocalPosition(blending ? math::Lerp(channels[i].fromValue, value, weight) : value);
                break;
            case AnimChannel::Rotation:
                target->SetLocalRotation(
                    blending ? math::Slerp(channels[i].fromRotation, math::Euler(value), weight)
                             : math::Euler(value));
                break;
            case AnimChannel::Scale:
                target->SetLocalScale(blending ? math::Lerp(channels[i].fromValue, value, weight) : value);
                break;
        }
    }
}

void Animator::Start() {
    Bind();
    if (bound_) Pose(0.f);
}

void Animator::LateUpdate() {
    Bind();
    if (!bound_) return;
    accumulator_ += Time::deltaTime();
    int steps = 0;
    // A 0.04 s frame runs two steps and leaves about 0.007 s for Pose. A 0.5 s frame holds 30
    // steps, of which 16 run and the rest are dropped below.
    while (accumulator_ + 1e-6f >= kStep && steps < 16) {
        Tick();
        accumulator_ -= kStep;
        ++steps;
    }
    if (accumulator_ >= kStep) accumulator_ = 0.f;  // far behind: drop the backlog as the physics does
    // The margin in the loop can leave the accumulator a hair below zero.
    Pose(std::max(accumulator_, 0.f));
}

}  // namespace wy
