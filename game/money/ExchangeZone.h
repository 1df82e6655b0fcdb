#pragma once
#include <vector>

#include "platform/content/Reflection.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/scene/Component.h"
#include "platform/scene/Transform.h"
#include "platform/tween/Tween.h"

namespace game {

// The exchange area of the break/build vehicle: each completed exchange of rubble earns one unit of
// money and floats the next "+1" label of its ring.
class ExchangeZone : public wy::Component {
public:
    std::vector<wy::Sequence> PlusOneSequences;
    std::vector<wy::Ref<wy::Transform>> PlusOneObjects;
    wy::Vec3 PlusOneObjectDefaultPos{0.f};
    int PlusOneCounter = 0;

    void Start() override;

    // Restarts the label at PlusOneCounter and moves the counter on round the ring.
    void PlayNext();
    void PlusOneSeqEnded();

    WY_COMPONENT(ExchangeZone, 0, PlusOneObjects, PlusOneObjectDefaultPos, PlusOneCounter)
};

}  // namespace game
