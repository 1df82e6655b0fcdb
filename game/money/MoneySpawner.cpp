/*
 * Turns the player's entry into the trigger volume into one bank collection.
 */
#include "game/money/MoneySpawner.h"

#include "game/money/BankControl.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/scene/GameObject.h"

namespace game {

WY_COMPONENT_FIELDS(MoneySpawner, bankControl)

void MoneySpawner::OnTriggerEnter(wy::Collider& other) {
    if (other.gameObject()->tag != "Player") return;
    wy::Log::Debug("OBJECT NAME IS: " + gameObject()->name);
    // Disarmed before the bank is asked to pay, so a second entry cannot collect again meanwhile.
    if (auto* volume = gameObject()->GetComponent<wy::Collider>()) volume->SetEnabled(false);
    if (bankControl) bankControl->CollectMoney();
}

}  // namespace game
