/*
 * Sells bank upgrades for money or for a rewarded video, and keeps the panel's labels and buttons
 * in step. Both ways of buying end in Apply, which raises the level on BankControl, redraws the
 * panel and reports the purchase. Costs are worked out from the bank's current levels, so the bank
 * stays the one source of what has been bought.
 */
#include "game/money/BankUpgradeUI.h"

#include <string>

#include "game/money/BankControl.h"
#include "game/money/GameController.h"
#include "game/services/AdManager.h"
#include "game/services/Analytics.h"
#include "platform/core/Log.h"
#include "platform/physics/Collider.h"
#include "platform/prefs/Prefs.h"
#include "platform/services/AdService.h"

namespace game {

WY_COMPONENT_FIELDS(BankUpgradeUI, bankControl, bankUpgradePanel, upgradeCapacityWithCurrencyButton,
                    upgradeCapacityWithRewardButton, capacityLevelText, capacityUpgradeCost,
                    upgradeIncomeRateWithCurrencyButton, upgradeIncomeRateWithRewardButton,
                    incomeRateLevelText, incomeRateUpgradeCost, _initialCapacityCost, _capacityCostIncrease,
                    _initialIncomeRateCost, _incomeRateCostIncrease, _capacityCost, _incomeRateCost)

void BankUpgradeUI::Start() {
    if (upgradeCapacityWithCurrencyButton)
        upgradeCapacityWithCurrencyButton->AddListener([this] { BuyWithCurrency(Upgrade::Capacity); });
    if (upgradeCapacityWithRewardButton)
        upgradeCapacityWithRewardButton->AddListener([this] { BuyWithReward(Upgrade::Capacity); });
    if (upgradeIncomeRateWithCurrencyButton)
        upgradeIncomeRateWithCurrencyButton->AddListener([this] { BuyWithCurrency(Upgrade::IncomeRate); });
    if (upgradeIncomeRateWithRewardButton)
        upgradeIncomeRateWithRewardButton->AddListener([this] { BuyWithReward(Upgrade::IncomeRate); });
}

// The listeners hold a plain pointer to this panel, so they must go before it does; otherwise a
// surviving button could call into a destroyed object.
void BankUpgradeUI::OnDestroy() {
    for (auto* button : {upgradeCapacityWithCurrencyButton.get(), upgradeCapacityWithRewardButton.get(),
                         upgradeIncomeRateWithCurrencyButton.get(), upgradeIncomeRateWithRewardButton.get()})
        if (button) button->RemoveAllListeners();
}

// A video can become ready or run out while the panel is open, so the reward buttons follow the ad
// service here instead of waiting for the next refresh.
void BankUpgradeUI::FixedUpdate() {
    const bool ready = wy::AdService::IsRewardedReady();
    for (auto* button : {upgradeCapacityWithRewardButton.get(), upgradeIncomeRateWithRewardButton.get()})
        if (button) button->interactable = ready;
}

void BankUpgradeUI::OnTriggerEnter(wy::Collider& other) {
    if (other.gameObject()->tag != "Player") return;
    if (bankUpgradePanel) bankUpgradePanel->SetActive(true);
    UpdateUpgradePanel();
}

// The price grows linearly with the level: with 50 and 50, level 0 costs 50 and level 3 costs 200.
// Without a bank the level counts as 0.
int BankUpgradeUI::CostOf(Upgrade upgrade) const {
    const int level = !bankControl                   ? 0
                      : upgrade == Upgrade::Capacity ? bankControl->capacityLevel
                                                     : bankControl->incomeRateLevel;
    return upgrade == Upgrade::Capacity ? _initialCapacityCost + _capacityCostIncrease * level
                                        : _initialIncomeRateCost + _incomeRateCostIncrease * level;
}

void BankUpgradeUI::UpdateUpgradePanel() {
    // The panel reads the saved money, while BuyWithCurrency checks the controller's live amount,
    // so changes to the money must reach Prefs before a refresh.
    const int money = wy::Prefs::GetInt(GameController::kMoneyKey);
    const bool videoReady = wy::AdService::IsRewardedReady();
    _capacityCost = CostOf(Upgrade::Capacity);
    _incomeRateCost = CostOf(Upgrade::IncomeRate);
    const int capacityLevel = bankControl ? bankControl->capacityLevel : 0;
    const int incomeRateLevel = bankControl ? bankControl->incomeRateLevel : 0;
    if (capacityUpgradeCost) capacityUpgradeCost->text = std::to_string(_capacityCost);
    // Levels are stored from 0 but shown from 1, so a bank that was never upgraded reads LVL1.
    if (capacityLevelText) capacityLevelText->text = "LVL" + std::to_string(capacityLevel + 1);
    if (upgradeCapacityWithCurrencyButton)
        upgradeCapacityWithCurrencyButton->interactable = money >= _capacityCost;
    if (upgradeCapacityWithRewardButton) upgradeCapacityWithRewardButton->interactable = videoReady;
    if (incomeRateUpgradeCost) incomeRateUpgradeCost->text = std::to_string(_incomeRateCost);
    if (incomeRateLevelText) incomeRateLevelText->text = "LVL" + std::to_string(incomeRateLevel + 1);
    if (upgradeIncomeRateWithCurrencyButton)
        upgradeIncomeRateWithCurrencyButton->interactable = money >= _incomeRateCost;
    if (upgradeIncomeRateWithRewardButton) upgradeIncomeRateWithRewardButton->interactable = videoReady;
}

// The level goes up before the refresh, so the panel already shows the next cost. The method text
// ends the event name, as in bank_capacity_upgraded:currency.
void BankUpgradeUI::Apply(Upgrade upgrade, const char* method) {
    if (!bankControl) return;
    if (upgrade == Upgrade::Capacity) {
        bankControl->UpgradeBankCapacity();
        UpdateUpgradePanel();
        Analytics::SendDesignEvent(std::string("bank_capacity_upgraded:") + method);
    } else {
        bankControl->UpgradeBankIncomeRate();
        UpdateUpgradePanel();
        Analytics::SendDesignEvent(std::string("bank_interest_rate_upgraded:") + method);
    }
}

void BankUpgradeUI::BuyWithCurrency(Upgrade upgrade) {
    GameController* controller = GameController::instance.get();
    if (!controller || !bankControl) return;
    // Worked out afresh instead of taken from _capacityCost or _incomeRateCost, which hold the
    // values of the last refresh. At level 2 with the default costs this is 150, so 149 is turned
    // down.
    const int cost = CostOf(upgrade);
    // The button's state is from the last refresh; the money itself decides, so nothing is sold short.
    if (controller->InGameCurrency < cost) {
        UpdateUpgradePanel();
        return;
    }
    // The price and the level stand or fall together.
    wy::Prefs::Batch batch;
    // The money is taken before Apply, whose refresh reads the saved amount to decide which
    // buttons stay enabled.
    controller->LostMoney(cost);
    Apply(upgrade, "currency");
    batch.Commit();
}

void BankUpgradeUI::BuyWithReward(Upgrade upgrade) {
    if (!AdManager::instance) {
        wy::Log::ErrorOnce("BankUpgradeUI.noAds", "BankUpgradeUI: no ad manager; the video is not shown");
        return;
    }
    // The video may outlast this panel, so the callback holds a Ref and checks it before use. A
    // video that earned nothing changes no level.
    wy::Ref<BankUpgradeUI> self(this);
    AdManager::instance->ShowRewardedVideo([self, upgrade](bool earned) {
        if (earned && self) self->Apply(upgrade, "reward");
    });
    UpdateUpgradePanel();
}

}  // namespace game
