#pragma once

#include "game/base/GoldUpgradePoint.h"
#include "platform/content/Reflection.h"

namespace game {

class DrillControl;

// The drill's gold pad; an upgrade asks for an interstitial.
class DrillUpgradePoint : public GoldUpgradePoint {
    WY_COMPONENT_BASE(GoldUpgradePoint)

public:
    wy::Ref<DrillControl> drill;

    void Initialize(DrillControl* linkedDrill);

protected:
    bool HasOwner() const override;
    int OwnerLevel() const override;
    int OwnerCost() const override;
    void UpgradeOwner() override;
    void AfterUpgrade() override;

    WY_COMPONENT_DECLARE(DrillUpgradePoint, 0)
};

}  // namespace game
