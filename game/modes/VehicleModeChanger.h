#pragma once

#include "platform/content/Reflection.h"
#include "platform/scene/Component.h"

namespace game {

enum class VehicleModes { BreakMode = 0, BuildMode = 1 };

// The vehicle's second load system: break and build modes, the wagon of rubble and its gauges, and
// the punch of the money label.
class VehicleModeChanger : public wy::Component {
public:
    VehicleModes currentMode = VehicleModes::BreakMode;

    // Punches the on-screen money label (money added, an exchange, a doubled payout).
    void PlayCoinSequence() {}

    WY_COMPONENT(VehicleModeChanger, 0)
};

}  // namespace game
