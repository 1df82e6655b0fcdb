#pragma once

#include "platform/content/Reflection.h"
#include "platform/core/Ref.h"
#include "platform/scene/Component.h"

namespace game {

class BaseBuildArea;
class FactoryScript;
class DrillControl;

// The home base: unlocks the factory pads level by level and keeps the upgrade points of the
// factories and the drill in step with the level.
class BaseController : public wy::Component {
public:
    wy::Ref<BaseBuildArea> sawmillBuildArea;
    wy::Ref<BaseBuildArea> cementBuildArea;
    wy::Ref<BaseBuildArea> grassBuildArea;
    wy::Ref<FactoryScript> sawmillFactory;
    wy::Ref<FactoryScript> cementFactory;
    wy::Ref<FactoryScript> grassFactory;
    wy::Ref<DrillControl> drill;
    int sawmillLevelConstraint = 0;
    int cementLevelConstraint = 0;
    int grassLevelConstraint = 0;
    bool sawmillEnabled = false;
    bool cementEnabled = false;
    bool grassEnabled = false;

    // At start-up, before the first level loads: hides the pads and factories, then unlocks.
    void Initialize();
    // Shows each pad whose level constraint the current level index has reached, once per run.
    void CheckLevelToEnableFactories();
    void ControlFactoryUpgradePoints();

    WY_COMPONENT_DECLARE(BaseController, 0)
};

}  // namespace game
