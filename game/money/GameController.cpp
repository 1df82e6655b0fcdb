/*
 * Holds the player's money and the saved build counts, and settles payouts from the bank. A bank
 * collection is paid at once, or, when the pop-up timer has run out, waits in a routine until the
 * player declines or earns a doubled payout. The button handlers only set flags, and the waiting
 * routine acts on them. Changes to the money are capped, shown and written to Prefs, where the
 * upgrade panel reads them.
 */
#include "game/money/GameController.h"

#include <algorithm>
#include <string>

#include "game/core/ArrayPrefs.h"
#include "game/core/SavedValues.h"
#include "game/core/Singleton.h"
#include "game/money/BankControl.h"
#include "game/money/ExchangeZone.h"
#include "game/money/MoneySpawner.h"
#include "game/services/AdManager.h"
#include "game/services/Analytics.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/prefs/Prefs.h"
#include "platform/services/PublisherKit.h"

namespace game {

WY_COMPONENT_FIELDS(GameController, targetBuildingList, buildCountsArray, Bridges, BridgesBuildCountsArray,
                    MoneySpawners, MoneySpawnCountsArray, InGameCurrency, CurrencyText, PopUpPanel,
                    MoneyAddedText, CanShowPopUp, PopUpCounter, ShowPopUpTime, IsRewardedClicked,
                    isRewardedEventReceived, IsNothanksClicked, NoThanksButton, RewardedButton,
                    VehicleModeChanger)

namespace {
constexpr float kPickupReopenSeconds = 3.f;
}  // namespace

void GameController::Awake() {
    singleton::Claim(*this);
}

void GameController::OnDestroy() {
    for (auto* button : {NoThanksButton.get(), RewardedButton.get()})
        if (button) button->RemoveAllListeners();
    singleton::Release(*this);
}

void GameController::Start() {
    // A controller that did not win the claim in Awake stops here, so it neither loads the money
    // nor answers the pop-up's buttons.
    if (!singleton::IsInstance(*this)) return;
    InGameCurrency = saved::ReadInt(kMoneyKey, 0, saved::kMaxGold);
    ShowCurrency();
    LoadBuildingData();
    if (NoThanksButton) NoThanksButton->AddListener([this] { NoThanksButtonClicked(); });
    if (RewardedButton) RewardedButton->AddListener([this] { RewardButtonClicked(); });
    // The defaults are set first and stay in force until remote data replaces them.
    playerConfig = PlayerConfig{};
    wy::Ref<GameController> self(this);
    wy::PublisherKit::RunWhenMediationInitialized([self] {
        if (!self) return;
        wy::PublisherKit::LoadRemoteData(
            {{"ShowInter", &self->playerConfig.ShowInter},
             {"VehicleSwitchEnabled", &self->playerConfig.VehicleSwitchEnabled}});
    });
}

// Counts towards the next pop-up only while none is due. Once CanShowPopUp is set it holds until a
// bank collection uses it and LateAddMoney clears it.
void GameController::Update() {
    if (CanShowPopUp) return;
    PopUpCounter += wy::Time::deltaTime();
    if (PopUpCounter >= ShowPopUpTime) {
        PopUpCounter = 0.f;
        CanShowPopUp = true;
    }
}

void GameController::ShowCurrency() {
    if (CurrencyText) CurrencyText->text = std::to_string(InGameCurrency);
}

void GameController::PlayCoinSequence() {
    if (VehicleModeChanger) VehicleModeChanger->PlayCoinSequence();
}

// Money and bank store are written in one batch, so a payment is not saved without the store being
// emptied. The bank's count must already exclude the amount paid; if the bank is gone, the store
// is saved as 0. A negative amount pays nothing.
void GameController::PayFromBank(int amount, BankControl* bank) {
    wy::Prefs::Batch batch;
    InGameCurrency = std::min(InGameCurrency + std::max(amount, 0), saved::kMaxGold);
    wy::Prefs::SetInt(kMoneyKey, InGameCurrency);
    BankControl::SaveStore(bank ? bank->_currentMoneyCount : 0);
    batch.Commit();
    ShowCurrency();
}

void GameController::AddMoney(int MoneyAdded, BankControl& bankControl) {
    if (!CanShowPopUp) {
        PayFromBank(MoneyAdded, &bankControl);
        if (bankControl.MoneyEarnedText) bankControl.MoneyEarnedText->text = std::to_string(MoneyAdded);
        if (bankControl.MoneyEarnedObject) bankControl.MoneyEarnedObject->SetActive(true);
        bankControl.MoneyEarnedStart();
        PlayCoinSequence();
        IsNothanksClicked = false;
        StartRoutine(LateOpen(&bankControl));
        return;
    }
    // The bank's saved store keeps this amount until the answer pays it, so closing the game now loses
    // nothing: the next run finds it in the bank again.
    bankControl.StopCounting = true;
    // Only an answer to this pop-up counts: a late reward from an earlier video must not double it.
    IsRewardedClicked = false;
    IsNothanksClicked = false;
    if (MoneyAddedText) MoneyAddedText->text = std::to_string(MoneyAdded);
    if (PopUpPanel) PopUpPanel->SetActive(true);
    StartRoutine(LateAddMoney(MoneyAdded, &bankControl));
}

// The bank is taken as a Ref by value, which the coroutine keeps across its wait; it is checked
// again afterwards because the bank may have been destroyed meanwhile.
wy::Routine GameController::LateAddMoney(int MoneyAdded, wy::Ref<BankControl> bankControl) {
    co_await wy::Until([this] { return IsRewardedClicked || IsNothanksClicked; });
    // One answer pays once: a decline and a reward landing in the same frame do not add up.
    const bool doubled = IsRewardedClicked;
    // For 40 collected, a reward pays 80 and a decline 40. The choice sits in a local because the
    // flag is cleared next, while the analytics below still need it.
    const int paid = doubled ? 2 * MoneyAdded : MoneyAdded;
    IsRewardedClicked = false;
    IsNothanksClicked = false;
    PayFromBank(paid, bankControl.get());
    if (doubled) {
        Analytics::SendGameEvent("reward_video_completed", {{"doubleMoney", int32_t(1)}});
        Analytics::SendDesignEvent("reward_video_completed:doubleMoney");
    }
    if (PopUpPanel) PopUpPanel->SetActive(false);
    // Lets Update start timing the next pop-up, from the zero it left in PopUpCounter.
    CanShowPopUp = false;
    if (BankControl* bank = bankControl.get()) {
        if (bank->MoneyEarnedText) bank->MoneyEarnedText->text = std::to_string(paid);
        if (bank->MoneyEarnedObject) bank->MoneyEarnedObject->SetActive(true);
        bank->MoneyEarnedStart();
        // Counting resumes only after the payment has saved the emptied store, so new units start
        // from 0.
        bank->StopCounting = false;
    }
    PlayCoinSequence();
    StartRoutine(LateOpen(bankControl));
}

// Enables the pick-up's collider after the delay, if the bank still exists. Whether the pick-up is
// visible remains the bank's decision.
wy::Routine GameController::LateOpen(wy::Ref<BankControl> bankControl) {
    co_await wy::Seconds(kPickupReopenSeconds);
    if (bankControl) LateEnableMoneyCollider(*bankControl);
}

void GameController::LateEnableMoneyCollider(BankControl& bankControl) {
    if (!bankControl._moneyCollectObject) return;
    if (auto* volume = bankControl._moneyCollectObject->GetComponent<wy::Collider>())
        volume->SetEnabled(true);
}

void GameController::EarnMoney(int amount) {
    InGameCurrency = std::min(InGameCurrency + std::max(amount, 0), saved::kMaxGold);
    ShowCurrency();
    PlayCoinSequence();
    wy::Prefs::SetInt(kMoneyKey, InGameCurrency);
}

// Takes a positive amount and stops at 0 without reporting a shortfall: 30 less 50 leaves 0.
// Callers must check the balance first, as BankUpgradeUI does.
void GameController::LostMoney(int MoneyAdded) {
    InGameCurrency = std::max(InGameCurrency - MoneyAdded, 0);
    ShowCurrency();
    wy::Prefs::SetInt(kMoneyKey, InGameCurrency);
}

// Pays exactly one unit per call, so several exchanges need several calls.
void GameController::ExchangingForMoney(ExchangeZone& exchangeZone) {
    exchangeZone.PlayNext();
    PlayCoinSequence();
    InGameCurrency = std::min(InGameCurrency + 1, saved::kMaxGold);
    ShowCurrency();
    wy::Prefs::SetInt(kMoneyKey, InGameCurrency);
}

void GameController::NoThanksButtonClicked() {
    IsNothanksClicked = true;
}

// The flag becomes true only when the video reports a reward. After an unfinished video,
// LateAddMoney keeps waiting and the pop-up stays open for another answer.
void GameController::RewardButtonClicked() {
    IsRewardedClicked = false;
    isRewardedEventReceived = false;
    if (!AdManager::instance) {
        wy::Log::ErrorOnce("GameController.noAds", "GameController: no ad manager; the video is not shown");
        return;
    }
    wy::Ref<GameController> self(this);
    AdManager::instance->ShowRewardedVideo([self](bool earned) {
        wy::Log::Debug(std::string("REWARD STATUS: ") + (earned ? "True" : "False"));
        if (self) self->IsRewardedClicked = earned;
    });
}

// The id is the index into the counts. Id 7 with five entries grows the array to eight, with 0 in
// the new places between.
void GameController::SaveBuildingData(int id, int buildCount) {
    if (id < 0) {
        wy::Log::Error("GameController: base building id " + std::to_string(id) + " is not an index; count " +
                       std::to_string(buildCount) + " not saved");
        return;
    }
    if (size_t(id) >= buildCountsArray.size()) {
        wy::Log::ErrorOnce("GameController.buildCounts." + std::to_string(id),
                           "GameController: buildCountsArray has " + std::to_string(buildCountsArray.size()) +
                               " entries, base building id " + std::to_string(id) + " needs more; it grows");
        buildCountsArray.resize(size_t(id) + 1, 0);
    }
    buildCountsArray[size_t(id)] = buildCount;
    ArrayPrefs::SetIntArray(BASEPREFKEY, buildCountsArray);
}

void GameController::LoadBuildingData() {
    // Saving writes the whole array: one building's save would otherwise put the others back to their
    // authored counts.
    std::vector<int> stored = ArrayPrefs::GetIntArray(BASEPREFKEY);
    // Stored counts replace the authored ones place by place, and places beyond the stored array
    // keep theirs: authored 1, 1, 1 with stored 4, -1 gives 4, 0, 1.
    if (stored.size() > buildCountsArray.size()) buildCountsArray.resize(stored.size(), 0);
    for (size_t i = 0; i < stored.size(); ++i) buildCountsArray[i] = std::max(stored[i], 0);
}

// An id outside the array reads as 0, the same as a building not yet started.
int GameController::SavedBuildCount(int id) const {
    if (id < 0 || size_t(id) >= buildCountsArray.size()) return 0;
    return buildCountsArray[size_t(id)];
}

}  // namespace game
