/*
 * Keeps the upgrade centre's level and passes each new one on to the stack and the breaker.
 * Initialize loads the level and finds both in the scene; the pad then calls UpgradeBuilding when
 * its cost is paid.
 */
#include "game/base/UpgradeCenter.h"

#include "game/base/UpgradeCenterUpgradePoint.h"
#include "game/demolition/DemolishControl.h"
#include "game/items/StackControl.h"
#include "platform/prefs/Prefs.h"
#include "platform/scene/Scene.h"

namespace game {

WY_COMPONENT_FIELDS(UpgradeCenter, upgradeCostList, upgradePoint, upgradeCenterLevel, stackControl,
                    demolishControl)

void UpgradeCenter::Start() {
    Initialize();
}

void UpgradeCenter::Initialize() {
    upgradeCenterLevel = wy::Prefs::GetInt(StackControl::kUpgradeCenterLevelKey);
    stackControl = scene()->FindObjectOfType<StackControl>();
    demolishControl = scene()->FindObjectOfType<DemolishControl>();
    // Comes after the level is loaded, since the pad reads the level and cost during this call.
    if (upgradePoint) upgradePoint->Initialize(this);
}

int UpgradeCenter::GetCurrentUpgradeCost() const {
    // With two costs, levels 0 and 1 have a price and level 2 gives -1.
    if (upgradeCenterLevel < 0 || size_t(upgradeCenterLevel) >= upgradeCostList.size()) return -1;
    return upgradeCostList[size_t(upgradeCenterLevel)];
}

void UpgradeCenter::UpgradeBuilding() {
    ++upgradeCenterLevel;
    wy::Prefs::SetInt(StackControl::kUpgradeCenterLevelKey, upgradeCenterLevel);
    // Either may be missing from the scene; the level is saved all the same.
    if (stackControl) stackControl->UpgradeStack(upgradeCenterLevel);
    if (demolishControl) demolishControl->UpgradeBreakingPower(upgradeCenterLevel);
    if (size_t(upgradeCenterLevel) >= upgradeCostList.size() && upgradePoint)
        upgradePoint->gameObject()->SetActive(false);
}

}  // namespace game
