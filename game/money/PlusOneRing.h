#pragma once
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/scene/Transform.h"
#include "platform/tween/Tween.h"
#include "platform/ui/CanvasGroup.h"

namespace game::plusone {

// The opacity group of a label (on it or below it), or null.
wy::CanvasGroup* GroupOf(wy::Transform* label);

// One paused, reusable animation per label: up to `height` in 1 s while fading out over 1.5 s.
std::vector<wy::Sequence> Build(const std::vector<wy::Ref<wy::Transform>>& labels, float height,
                                const wy::Object* owner, const std::function<void()>& onEnd);

// The label `index` back at the shared start (local: the ring may ride on a moving parent), still, at
// `alpha`.
void Reset(const std::vector<wy::Ref<wy::Transform>>& labels, std::vector<wy::Sequence>& sequences, int index,
           const wy::Vec3& start, float alpha);

// The next index of a ring of `count`.
inline int Next(int index, size_t count) {
    return count == 0 ? 0 : int((size_t(index) + 1) % count);
}

}  // namespace game::plusone
