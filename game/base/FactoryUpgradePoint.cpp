/*
 * Ties the shared gold pad to one factory by answering the base class's questions from it.
 * OwnerLevel, OwnerCost and UpgradeOwner use the factory unchecked, so HasOwner must be asked
 * first, as the base class does.
 */
#include "game/base/FactoryUpgradePoint.h"

#include "game/base/BaseHub.h"
#include "game/base/FactoryScript.h"

namespace game {

WY_COMPONENT_FIELDS(FactoryUpgradePoint, UPGRADEPOINTNAME, goldReceivedPrefsKey, factory, goldSpendTransform,
                    costText, levelText, costHolderObject, currentUpgradeCost, goldReceived, needGold)

void FactoryUpgradePoint::Initialize(FactoryScript* linkedFactory) {
    // Must be set before Load, which would otherwise find no owner and show "MAX".
    factory = linkedFactory;
    Load();
}

bool FactoryUpgradePoint::HasOwner() const {
    return bool(factory);
}
int FactoryUpgradePoint::OwnerLevel() const {
    return factory->factoryLevel;
}
int FactoryUpgradePoint::OwnerCost() const {
    return factory->GetCurrentUpgradeCost();
}
void FactoryUpgradePoint::UpgradeOwner() {
    factory->UpgradeBuilding();
}
void FactoryUpgradePoint::AfterUpgrade() {
    base::AskInterstitial();
}

}  // namespace game
