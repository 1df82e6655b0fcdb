/*
 * Ties the shared gold pad to the upgrade centre and switches its collider off for a while after
 * an upgrade. The owner hooks use upgradeCenter unchecked and count on the base class asking
 * HasOwner first.
 */
#include "game/base/UpgradeCenterUpgradePoint.h"

#include "game/base/UpgradeCenter.h"
#include "platform/core/Log.h"

namespace game {

WY_COMPONENT_FIELDS(UpgradeCenterUpgradePoint, UPGRADEPOINTNAME, goldReceivedPrefsKey, upgradePointCollider,
                    upgradeCenter, goldSpendTransform, costText, levelText, costHolderObject,
                    currentUpgradeCost, goldReceived, needGold)

void UpgradeCenterUpgradePoint::Initialize(UpgradeCenter* center) {
    // Set before Load, which reads the owner's cost and level to fill the labels.
    upgradeCenter = center;
    Load();
}

bool UpgradeCenterUpgradePoint::HasOwner() const {
    return bool(upgradeCenter);
}
int UpgradeCenterUpgradePoint::OwnerLevel() const {
    return upgradeCenter->upgradeCenterLevel;
}
int UpgradeCenterUpgradePoint::OwnerCost() const {
    return upgradeCenter->GetCurrentUpgradeCost();
}
void UpgradeCenterUpgradePoint::UpgradeOwner() {
    wy::Log::Debug("UPGRADE COMPLETED");
    upgradeCenter->UpgradeBuilding();
}
void UpgradeCenterUpgradePoint::AfterUpgrade() {
    // The pad's collider stays off for 3 seconds, until ActivateCollider runs; without that call
    // it would remain off.
    if (upgradePointCollider) upgradePointCollider->SetEnabled(false);
    Invoke(&UpgradeCenterUpgradePoint::ActivateCollider, 3.f);
}

void UpgradeCenterUpgradePoint::ActivateCollider() {
    if (upgradePointCollider) upgradePointCollider->SetEnabled(true);
}

}  // namespace game
