#pragma once
#include <string>
#include <string_view>
#include <vector>

#include "platform/anim/AnimationLibrary.h"
#include "platform/content/Reflection.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/scene/Component.h"
#include "platform/scene/Transform.h"

namespace wy {

// Plays the clips of an animation file on the transforms below its object and switches between them on
// named triggers and at clip ends. A trigger stays set until a transition takes it (or it is reset).
// The clip clock and every switch advance in fixed steps, so a run replays the same at any frame rate;
// the pose drawn between steps is sampled at the exact time.
class Animator : public Component {
public:
    AnimationFileRef controller;
    float speed = 1.f;

    static constexpr float kStep = 1.f / 60.f;

    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    bool IsTriggerSet(std::string_view name) const;
    // Jumps to a clip at its start, with no blend; false (logged once) when the file has no such clip.
    bool Play(std::string_view clip);
    // The clip playing now ("" with no file), and how long it has played.
    std::string_view currentClip() const;
    float clipTime() const { return elapsed_; }
    const AnimatorController* controllerFile() const { return controller.controller.get(); }

    void Start() override;
    void LateUpdate() override;

private:
    struct Channel {
        Ref<Transform> target;
        Vec3 fromValue{0.f};  // where the blend starts
        Quat fromRotation{1.f, 0.f, 0.f, 0.f};
    };

    void Bind();
    void Tick();
    void Enter(int clip, float blend);
    void Pose(float extra);
    bool TakeTrigger(const std::string& name);

    std::vector<std::string> triggers_;
    // Per clip, per track: the transform it drives (empty when the path finds none).
    std::vector<std::vector<Channel>> channels_;
    const AnimatorController* bound_ = nullptr;
    int clip_ = -1;
    float elapsed_ = 0.f;
    float blend_ = 0.f;
    float blendElapsed_ = 0.f;
    float accumulator_ = 0.f;

    WY_COMPONENT(Animator, 0, controller, speed)
};

}  // namespace wy
