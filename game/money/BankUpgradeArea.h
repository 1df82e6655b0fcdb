#pragma once
#include "platform/content/Reflection.h"
#include "platform/core/Ref.h"
#include "platform/scene/Component.h"

namespace game {

class BankUpgradeUI;

// The pad beside the bank: standing on it shows the bank's upgrade panel, leaving it hides the panel.
class BankUpgradeArea : public wy::Component {
public:
    wy::Ref<BankUpgradeUI> bankUpgradeUI;

    void OnTriggerEnter(wy::Collider& other) override;
    void OnTriggerExit(wy::Collider& other) override;

    WY_COMPONENT_DECLARE(BankUpgradeArea, 0)
};

}  // namespace game
