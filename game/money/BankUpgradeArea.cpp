/*
 * Shows the bank's upgrade panel object while the player is inside the trigger and has the panel
 * recompute its costs and buttons on both entry and exit; without a panel it does nothing.
 */
#include "game/money/BankUpgradeArea.h"

#include "game/money/BankUpgradeUI.h"
#include "platform/physics/Collider.h"
#include "platform/scene/GameObject.h"

namespace game {

WY_COMPONENT_FIELDS(BankUpgradeArea, bankUpgradeUI)

void BankUpgradeArea::OnTriggerEnter(wy::Collider& other) {
    if (other.gameObject()->tag != "Player" || !bankUpgradeUI) return;
    bankUpgradeUI->gameObject()->SetActive(true);
    bankUpgradeUI->UpdateUpgradePanel();
}

void BankUpgradeArea::OnTriggerExit(wy::Collider& other) {
    if (other.gameObject()->tag != "Player" || !bankUpgradeUI) return;
    bankUpgradeUI->gameObject()->SetActive(false);
    bankUpgradeUI->UpdateUpgradePanel();
}

}  // namespace game
