#pragma once
#include "platform/content/Reflection.h"
#include "platform/core/Ref.h"
#include "platform/scene/Component.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIText.h"

namespace game {

// The on-screen circle of a part-built building: how much of its rubble has arrived.
class FillControl : public wy::Component {
public:
    wy::Ref<wy::UIImage> fillCircle;
    wy::Ref<wy::UIText> brickLeftText;
    int totalBricks = 0;
    int bricksLeft = 0;

    void InitializeCircleUI(int totalBricks, int bricksLeft);
    void OnBrickDelivered(int brickLeftCount);

    WY_COMPONENT(FillControl, 0, fillCircle, brickLeftText, totalBricks, bricksLeft)
};

}  // namespace game
