/*
 * Builds and resets label animations for callers that keep labels and sequences in two lists
 * matched by index.
 */
#include "game/money/PlusOneRing.h"

#include "platform/scene/GameObject.h"
#include "platform/tween/TweenTargets.h"

namespace game::plusone {

wy::CanvasGroup* GroupOf(wy::Transform* label) {
    return label ? label->gameObject()->GetComponentInChildren<wy::CanvasGroup>(true) : nullptr;
}

std::vector<wy::Sequence> Build(const std::vector<wy::Ref<wy::Transform>>& labels, float height,
                                const wy::Object* owner, const std::function<void()>& onEnd) {
    std::vector<wy::Sequence> sequences;
    sequences.reserve(labels.size());
    for (const auto& label : labels) {
        wy::Sequence s = wy::tween::Sequence();
        // A null label still gets a sequence, an empty one, so later indexes keep matching.
        if (label) {
            s.Append(wy::tween::LocalMoveY(label.get(), height, 1.f));
            // Joined, the fade starts with the rise: the label stops climbing after 1 s and goes
            // on fading for another 0.5 s.
            if (wy::CanvasGroup* group = GroupOf(label.get()))
                s.Join(wy::tween::Fade(group, 0.f, 1.5f).SetEase(wy::Ease::InCubic));
        }
        // Without auto-kill a finished sequence stays available for the next restart.
        s.OnComplete(onEnd).SetAutoKill(false).LinkTo(owner).Pause();
        sequences.push_back(s);
    }
    return sequences;
}

void Reset(const std::vector<wy::Ref<wy::Transform>>& labels, std::vector<wy::Sequence>& sequences, int index,
           const wy::Vec3& start, float alpha) {
    if (index < 0 || size_t(index) >= labels.size() || size_t(index) >= sequences.size()) return;
    // Paused first, so the animation cannot overwrite the position and opacity set below.
    sequences[size_t(index)].Pause();
    wy::Transform* label = labels[size_t(index)].get();
    if (!label) return;
    label->SetLocalPosition(start);
    if (wy::CanvasGroup* group = GroupOf(label)) group->SetAlpha(alpha);
}

}  // namespace game::plusone
