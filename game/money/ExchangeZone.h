#pragma once

#include "platform/content/Reflection.h"
#include "platform/scene/Component.h"

namespace game {

// The exchange area of the break/build vehicle: each completed exchange of rubble earns one unit of
// money and floats the next "+1" label of its ring.
class ExchangeZone : public wy::Component {
public:
    int PlusOneCounter = 0;

    WY_COMPONENT(ExchangeZone, 0, PlusOneCounter)
};

}  // namespace game
