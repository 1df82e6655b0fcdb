/*
 * Cancels part of the parent's growth through its own local scale, and fades the mesh in and out
 * with a sine while the parent is larger than at rest.
 */
#include "game/demolition/BreakerGlow.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Time.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"

namespace game {

void BreakerGlow::Start() {
    // The floor keeps the division by restScale_ in LateUpdate away from zero.
    if (wy::Transform* parent = transform()->parent()) restScale_ = std::max(1e-3f, parent->localScale().x);
}

void BreakerGlow::LateUpdate() {
    clock_ += wy::Time::deltaTime();
    wy::Transform* parent = transform()->parent();
    if (!parent) return;
    const float grown = std::max(1e-3f, parent->localScale().x);
    const float swell = grown / restScale_;  // 1 at rest
    const float drawn = std::min(swell, maxScale);
    // The parent's scale multiplies this one: at a swell of 3.2 and a maxScale of 1.6 the local
    // scale is 0.5.
    transform()->SetLocalScale(wy::Vec3(drawn / swell));
    if (auto* look = GetComponent<wy::MeshRenderer>()) {
        // Seen only while it works, and then as a soft pulse.
        const bool working = swell > 1.01f;
        // Runs between 0.4 and 1.0 of alpha.
        const float pulse = 0.7f + 0.3f * std::sin(clock_ * 9.f);
        look->SetAlpha(working ? alpha * pulse : 0.f);
    }
}

}  // namespace game
