#pragma once
#include "platform/content/Reflection.h"
#include "platform/scene/Component.h"

namespace game {

// The look of the breaker's swelling volume: the volume itself may grow without bound against a hard
// building, but what is drawn stays a faint, pulsing shell no bigger than `maxScale` times its rest.
class BreakerGlow : public wy::Component {
public:
    float maxScale = 1.6f;  // drawn size at most, as a multiple of the volume's resting size
    float alpha = 0.14f;

    void Start() override;
    void LateUpdate() override;

    WY_COMPONENT(BreakerGlow, 0, maxScale, alpha)

private:
    float restScale_ = 1.f;
    float clock_ = 0.f;
};

}  // namespace game
