#pragma once
#include <vector>

#include "platform/content/Reflection.h"
#include "platform/core/Ref.h"
#include "platform/scene/Component.h"

namespace game {

class UpgradeCenterUpgradePoint;
class StackControl;
class DemolishControl;

// The building whose level raises the stack's capacity and the breaker's power; saved under
// "UpgradeCenterLevel", which the stack and the breaker also read at their start.
class UpgradeCenter : public wy::Component {
public:
    std::vector<int> upgradeCostList;
    wy::Ref<UpgradeCenterUpgradePoint> upgradePoint;
    int upgradeCenterLevel = 0;
    wy::Ref<StackControl> stackControl;
    wy::Ref<DemolishControl> demolishControl;

    void Start() override;

    void Initialize();
    // -1 when fully upgraded.
    int GetCurrentUpgradeCost() const;
    void UpgradeBuilding();

    WY_COMPONENT_DECLARE(UpgradeCenter, 0)
};

}  // namespace game
