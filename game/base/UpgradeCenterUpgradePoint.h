#pragma once

#include "game/base/GoldUpgradePoint.h"
#include "platform/content/Reflection.h"
#include "platform/physics/Collider.h"

namespace game {

class UpgradeCenter;

// The upgrade centre's gold pad; after an upgrade it ignores the vehicle for 3 s.
class UpgradeCenterUpgradePoint : public GoldUpgradePoint {
    WY_COMPONENT_BASE(GoldUpgradePoint)

public:
    wy::Ref<wy::Collider> upgradePointCollider;
    wy::Ref<UpgradeCenter> upgradeCenter;

    void Initialize(UpgradeCenter* center);

protected:
    bool HasOwner() const override;
    int OwnerLevel() const override;
    int OwnerCost() const override;
    void UpgradeOwner() override;
    void AfterUpgrade() override;

private:
    void ActivateCollider();

    WY_COMPONENT_DECLARE(UpgradeCenterUpgradePoint, 0)
};

}  // namespace game
