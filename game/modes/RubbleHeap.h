#pragma once
#include <vector>

#include "platform/content/Reflection.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"

namespace game {

// A heap of loose rubble that fills up again: the wagon's supply that never runs out, so a bridge can
// always be finished, even after a restart has emptied the wagon.
class RubbleHeap : public wy::Component {
public:
    std::vector<wy::Ref<wy::GameObject>> pieces;  // loose bricks, each back at its spot when it returns
    float refillSeconds = 1.f;                    // one missing piece returns per interval

    void Start() override;
    void FixedUpdate() override;

private:
    std::vector<wy::Vec3> spots_;
    float untilRefill_ = 0.f;

    WY_COMPONENT(RubbleHeap, 0, pieces, refillSeconds)
};

}  // namespace game
