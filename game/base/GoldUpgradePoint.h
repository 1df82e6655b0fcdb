#pragma once
#include <string>

#include "platform/core/Ref.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/ui/TextLabel.h"

namespace game {

// A gold pad beside an upgradable base building: the gold paid towards its owner's next level is
// saved at once; the payment that reaches the cost raises the owner's level and starts again at 0.
// The three kinds (factory, drill, upgrade centre) differ only in their owner and their last step.
class GoldUpgradePoint : public wy::Component {
public:
    std::string UPGRADEPOINTNAME;
    std::string goldReceivedPrefsKey;
    wy::Ref<wy::Transform> goldSpendTransform;
    wy::Ref<wy::TextLabel> costText;
    wy::Ref<wy::TextLabel> levelText;
    wy::Ref<wy::GameObject> costHolderObject;
    int currentUpgradeCost = 0;
    int goldReceived = 0;
    bool needGold = false;

    void ReceiveGold();
    void CheckNeeds();
    void UpgradeCompleted();
    void UpdateCostText();
    void UpdateLevelText();
    // Whether paying here still buys something: false once the owner is fully upgraded (or missing),
    // so the vehicle keeps its gold on a pad that shows "MAX".
    bool AcceptsGold() const;

protected:
    // Reads the saved payment and the owner's cost; the owner is set by the kind.
    void Load();
    virtual bool HasOwner() const = 0;
    virtual int OwnerLevel() const = 0;
    virtual int OwnerCost() const = 0;
    virtual void UpgradeOwner() = 0;
    // The kind's own step after an upgrade.
    virtual void AfterUpgrade() = 0;
};

}  // namespace game
