/*
 * On enable, flattens the deck to zero scale, then at the end of that frame starts a 0.2 s tween
 * back to the recorded scale.
 */
#include "game/modes/ScaleBridge.h"

#include "platform/tween/Tween.h"

namespace game {

void ScaleBridge::OnEnable() {
    if (!bridgeContent) return;
    defaultScale = bridgeContent->transform()->localScale();
    bridgeContent->transform()->SetLocalScale(wy::Vec3(0.f));
    StartRoutine(GrowAtEndOfFrame());
}

wy::Routine ScaleBridge::GrowAtEndOfFrame() {
    co_await wy::EndOfFrame{};
    if (bridgeContent) wy::tween::Scale(bridgeContent.get(), defaultScale, 0.2f).LinkTo(this);
}

}  // namespace game
