/*
 * Finds the scene's UpgradeArea once at start, then shows the panel and refreshes its prices as
 * the player enters the trigger, and hides the panel as the player leaves.
 */
#include "game/modes/VehicleUpgradeArea.h"

#include "game/modes/UpgradeArea.h"
#include "platform/physics/Collider.h"
#include "platform/scene/Scene.h"

namespace game {

WY_COMPONENT_FIELDS(VehicleUpgradeArea, upgradeUI)

void VehicleUpgradeArea::Start() {
    upgradeArea = scene()->FindObjectOfType<UpgradeArea>(true);
}

void VehicleUpgradeArea::OnTriggerEnter(wy::Collider& other) {
    if (!other.gameObject()->CompareTag("Player")) return;
    if (upgradeUI) upgradeUI->SetActive(true);
    // Prices are set on each entry, since the player's means may have changed since the last
    // visit.
    if (upgradeArea) upgradeArea->SetPrices();
}

void VehicleUpgradeArea::OnTriggerExit(wy::Collider& other) {
    if (!other.gameObject()->CompareTag("Player")) return;
    if (upgradeUI) upgradeUI->SetActive(false);
}

}  // namespace game
