/*
 * Shows delivery progress as a number left and a filled circle.
 */
#include "game/modes/FillControl.h"

#include <string>

namespace game {

void FillControl::InitializeCircleUI(int total, int left) {
    if (brickLeftText) brickLeftText->text = std::to_string(left);
    totalBricks = total;
    bricksLeft = left;
    // 4 left of 10 fills 0.6; a zero total shows full, avoiding division by zero.
    if (fillCircle) fillCircle->SetFillAmount(total > 0 ? 1.f - float(left) / float(total) : 1.f);
}

void FillControl::OnBrickDelivered(int brickLeftCount) {
    InitializeCircleUI(totalBricks, brickLeftCount);
}

}  // namespace game
