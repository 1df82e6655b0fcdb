/*
 * Starts an endless tween whose linear ease and full turn hide each restart.
 */
#include "game/vehicle/UIRotate.h"

#include "platform/tween/Tween.h"

namespace game {

void UIRotate::Start() {
    wy::tween::RotateBy(this, wy::Vec3(0.f, 0.f, -360.f), 10.f)
        .SetEase(wy::Ease::Linear)
        .SetLoops(-1, wy::LoopType::Restart);
}

}  // namespace game
