#pragma once
#include "platform/content/Reflection.h"
#include "platform/core/Ref.h"
#include "platform/scene/Component.h"

namespace game {

class BankControl;

// The bank's money pick-up: the vehicle driving into it collects the bank's store. Its own volume
// stays off until the game controller opens it again after the payout.
class MoneySpawner : public wy::Component {
public:
    wy::Ref<BankControl> bankControl;

    void OnTriggerEnter(wy::Collider& other) override;

    WY_COMPONENT_DECLARE(MoneySpawner, 0)
};

}  // namespace game
