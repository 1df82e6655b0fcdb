/*
 * Collects gold one piece at a time towards the owner's next level. ReceiveGold saves the payment
 * and CheckNeeds compares it with the cost; when it is reached, UpgradeCompleted raises the owner
 * and reads the new cost. A cost of -1 stands throughout for no next level or no owner.
 */
#include "game/base/GoldUpgradePoint.h"

#include "platform/core/Log.h"
#include "platform/prefs/Prefs.h"

namespace game {

void GoldUpgradePoint::Load() {
    goldReceivedPrefsKey = UPGRADEPOINTNAME + "_goldReceived";
    goldReceived = wy::Prefs::GetInt(goldReceivedPrefsKey);
    currentUpgradeCost = HasOwner() ? OwnerCost() : -1;
    UpdateLevelText();
    UpdateCostText();
}

bool GoldUpgradePoint::AcceptsGold() const {
    return HasOwner() && OwnerCost() != -1;
}

void GoldUpgradePoint::ReceiveGold() {
    ++goldReceived;
    wy::Prefs::SetInt(goldReceivedPrefsKey, goldReceived);
    CheckNeeds();
    // Comes after CheckNeeds, so a payment that completes an upgrade shows 0 against the new cost.
    UpdateCostText();
}

void GoldUpgradePoint::CheckNeeds() {
    needGold = goldReceived < currentUpgradeCost;
    // With a cost of -1 needGold is false as well, so without the second test a finished pad would
    // upgrade again. At cost 10, the tenth gold gets past this line.
    if (needGold || currentUpgradeCost == -1) return;
    goldReceived = 0;
    wy::Prefs::SetInt(goldReceivedPrefsKey, 0);
    UpgradeCompleted();
}

void GoldUpgradePoint::UpgradeCompleted() {
    if (HasOwner()) UpgradeOwner();
    currentUpgradeCost = HasOwner() ? OwnerCost() : -1;
    UpdateLevelText();
    UpdateCostText();
    AfterUpgrade();
}

void GoldUpgradePoint::UpdateLevelText() {
    currentUpgradeCost = HasOwner() ? OwnerCost() : -1;
    if (currentUpgradeCost == -1) {
        wy::Log::Debug("Fully Upgraded");
        if (levelText) levelText->text = "MAX";
        return;
    }
    // Levels count from 0 inside and from 1 on the label: level 0 reads "Level 1".
    if (levelText) levelText->text = "Level " + std::to_string(OwnerLevel() + 1);
}

void GoldUpgradePoint::UpdateCostText() {
    if (currentUpgradeCost == -1) {
        if (costHolderObject) costHolderObject->SetActive(false);
        return;
    }
    if (costText) costText->text = std::to_string(goldReceived) + "/" + std::to_string(currentUpgradeCost);
}

}  // namespace game
