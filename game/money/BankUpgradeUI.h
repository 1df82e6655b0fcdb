#pragma once
#include "platform/content/Reflection.h"
#include "platform/core/Ref.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Button.h"
#include "platform/ui/UIText.h"

namespace game {

class BankControl;

// The bank's upgrade panel: capacity and income rate, each bought with money or for a rewarded video.
class BankUpgradeUI : public wy::Component {
public:
    wy::Ref<BankControl> bankControl;
    wy::Ref<wy::GameObject> bankUpgradePanel;
    wy::Ref<wy::Button> upgradeCapacityWithCurrencyButton;
    wy::Ref<wy::Button> upgradeCapacityWithRewardButton;
    wy::Ref<wy::UIText> capacityLevelText;
    wy::Ref<wy::UIText> capacityUpgradeCost;
    wy::Ref<wy::Button> upgradeIncomeRateWithCurrencyButton;
    wy::Ref<wy::Button> upgradeIncomeRateWithRewardButton;
    wy::Ref<wy::UIText> incomeRateLevelText;
    wy::Ref<wy::UIText> incomeRateUpgradeCost;
    int _initialCapacityCost = 50;
    int _capacityCostIncrease = 50;
    int _initialIncomeRateCost = 50;
    int _incomeRateCostIncrease = 50;
    int _capacityCost = 0;
    int _incomeRateCost = 0;

    void Start() override;
    void FixedUpdate() override;
    void OnDestroy() override;
    void OnTriggerEnter(wy::Collider& other) override;

    // Costs, level labels and which buttons may be pressed, from the saved money and the ad service.
    void UpdateUpgradePanel();

private:
    enum class Upgrade { Capacity, IncomeRate };
    void BuyWithCurrency(Upgrade upgrade);
    void BuyWithReward(Upgrade upgrade);
    void Apply(Upgrade upgrade, const char* method);
    int CostOf(Upgrade upgrade) const;

    WY_COMPONENT_DECLARE(BankUpgradeUI, 0)
};

}  // namespace game
