#pragma once
#include "platform/content/Reflection.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/routine/Routine.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

namespace game {

// Grows a bridge deck from nothing to its authored size each time it is enabled.
class ScaleBridge : public wy::Component {
public:
    wy::Ref<wy::GameObject> bridgeContent;
    wy::Vec3 defaultScale{1.f};

    void OnEnable() override;

private:
    wy::Routine GrowAtEndOfFrame();

    WY_COMPONENT(ScaleBridge, 0, bridgeContent, defaultScale)
};

}  // namespace game
