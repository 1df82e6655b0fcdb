/*
 * Advances the scene clock by each frame's delta and restarts it; a reset keeps the fixed step
 * length.
 */
#include "platform/core/Time.h"

namespace wy {

void Time::Reset() {
    deltaTime_ = 0.f;
    time_ = 0.0;
    frameCount_ = 0;
    inFixedStep_ = false;
}

void Time::BeginFrame(float dt) {
    deltaTime_ = dt;
    time_ += dt;
    ++frameCount_;
}

}  // namespace wy
