/*
 * Moves the object in a sine along local z around its position when enabled, restored on disable.
 */
#include "game/modes/PipeAnimation.h"

#include <cmath>

#include "platform/core/Time.h"

namespace game {

void PipeAnimation::OnEnable() {
    rest_ = transform()->localPosition();
    phase_ = 0.f;
}

void PipeAnimation::OnDisable() {
    transform()->SetLocalPosition(rest_);
}

void PipeAnimation::Update() {
    // Two pi per stroke: 4 strokes a second take 0.25 seconds each.
    phase_ += wy::Time::deltaTime() * strokesPerSecond * 6.2831853f;
    transform()->SetLocalPosition(rest_ + wy::Vec3(0.f, 0.f, strokeLength * std::sin(phase_)));
}

}  // namespace game
