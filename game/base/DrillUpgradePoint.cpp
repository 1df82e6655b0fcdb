/*
 * Connects an upgrade point to the drill by answering for its level and cost and passing the
 * upgrade on. Initialize sets drill before Load. OwnerLevel, OwnerCost and UpgradeOwner use drill
 * untested, so HasOwner must hold before they are called.
 */
#include "game/base/DrillUpgradePoint.h"

#include "game/base/BaseHub.h"
#include "game/base/DrillControl.h"

namespace game {

WY_COMPONENT_FIELDS(DrillUpgradePoint, UPGRADEPOINTNAME, goldReceivedPrefsKey, drill, goldSpendTransform,
                    costText, levelText, costHolderObject, currentUpgradeCost, goldReceived, needGold)

void DrillUpgradePoint::Initialize(DrillControl* linkedDrill) {
    drill = linkedDrill;
    Load();
}

bool DrillUpgradePoint::HasOwner() const {
    return bool(drill);
}
int DrillUpgradePoint::OwnerLevel() const {
    return drill->drillLevel;
}
int DrillUpgradePoint::OwnerCost() const {
    return drill->GetCurrentUpgradeCost();
}
void DrillUpgradePoint::UpgradeOwner() {
    drill->UpgradeBuilding();
}
void DrillUpgradePoint::AfterUpgrade() {
    base::AskInterstitial();
}

}  // namespace game
