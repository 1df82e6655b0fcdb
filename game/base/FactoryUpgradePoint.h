#pragma once

#include "game/base/GoldUpgradePoint.h"
#include "platform/content/Reflection.h"

namespace game {

class FactoryScript;

// A factory's gold pad; an upgrade asks for an interstitial.
class FactoryUpgradePoint : public GoldUpgradePoint {
    WY_COMPONENT_BASE(GoldUpgradePoint)

public:
    wy::Ref<FactoryScript> factory;

    void Initialize(FactoryScript* linkedFactory);

protected:
    bool HasOwner() const override;
    int OwnerLevel() const override;
    int OwnerCost() const override;
    void UpgradeOwner() override;
    void AfterUpgrade() override;

    WY_COMPONENT_DECLARE(FactoryUpgradePoint, 0)
};

}  // namespace game
