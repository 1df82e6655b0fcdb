/*
 * Runs the bank's timer, its saved store and the pick-up that offers the store to the player.
 * Start restores levels and count, Update adds units while the target building is completed, and
 * CollectMoney passes the count to GameController. The controller writes the emptied store, plays
 * the earned label and sets StopCounting while its pop-up is open. The count and the levels go to
 * Prefs as they change, so a restart resumes from them.
 */
#include "game/money/BankControl.h"

#include <string>

#include "game/core/PlayerPrefKeys.h"
#include "game/core/SavedValues.h"
#include "game/money/GameController.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/prefs/Prefs.h"
#include "platform/scene/Transform.h"
#include "platform/tween/TweenTargets.h"
#include "platform/ui/CanvasGroup.h"

namespace game {

namespace {

// A saved level, written as 0 when missing so later runs find it.
int LoadLevel(const std::string& key) {
    if (!wy::Prefs::HasKey(key)) wy::Prefs::SetInt(key, 0);
    return saved::ReadInt(key, 0, saved::kMaxUpgradeLevel);
}

}  // namespace

void BankControl::Start() {
    if (_moneyCollectObject) {
        _moneyCollectObject->SetActive(false);
        // The relative turn with incremental looping adds 45 degrees each second, so the pick-up
        // spins steadily instead of snapping back.
        wy::tween::LocalRotate(_moneyCollectObject.get(), wy::Vec3(0.f, 45.f, 0.f), 1.f)
            .SetRelative()
            .SetEase(wy::Ease::Linear)
            .SetLoops(-1, wy::LoopType::Incremental);
    }
    if (MoneyEarnedObject) {
        // The resting position must be read before the label first moves, because MoneyEarnedEnded
        // puts the label back there.
        PlusOneObjectDefaultPos = MoneyEarnedObject->transform()->localPosition();
        auto* group = MoneyEarnedObject->GetComponentInChildren<wy::CanvasGroup>(true);
        const float height = 9.f;
        MoneyEarnedSeq = wy::tween::Sequence()
                             .Append(wy::tween::LocalMoveY(MoneyEarnedObject.get(), height, 1.f))
                             .OnComplete([this] { MoneyEarnedEnded(); })
                             .SetAutoKill(false)
                             .LinkTo(this)
                             .Pause();
        if (group) MoneyEarnedSeq.Join(wy::tween::Fade(group, 0.f, 1.5f).SetEase(wy::Ease::InCubic));
    }
    const int completed = wy::Prefs::GetInt(PlayerPrefKeys::TotalBuildingCompleted);
    _totalBuildingsCompleted = completed == 0 ? 1 : completed;
    // Order matters here: the levels give the capacity, and the capacity is the limit passed when
    // the saved count is read. With the default of 100, level 2 holds 300.
    capacityLevel = LoadLevel(PlayerPrefKeys::BankCapacityLevel);
    incomeRateLevel = LoadLevel(PlayerPrefKeys::BankIncomeRateLevel);
    _moneyCapacity = CapacityAt(capacityLevel);
    _currentMoneyCount = saved::ReadInt(PlayerPrefKeys::BankCurrentMoneyCount, 0, _moneyCapacity);
    ShowStore();
    _moneyGiveInterval = GiveIntervalAt(incomeRateLevel);
    _timeLeft = _moneyGiveInterval;
    ApplyPickupVisibility();
}

void BankControl::Update() {
    if (StopCounting || !targetBuilding || !targetBuilding->IsCompleted ||
        _currentMoneyCount == _moneyCapacity)
        return;
    if (_timeLeft > 0.f) {
        _timeLeft -= wy::Time::deltaTime();
        if (_timeLeft <= 0.f) {
            ++_currentMoneyCount;
            SaveStore(_currentMoneyCount);
            ShowStore();
            _timeLeft = _moneyGiveInterval;
        }
    }
    ApplyPickupVisibility();
}

bool BankControl::PickupDue() const {
    // With a capacity of 100 and a percentage of 50 the pick-up is due from 50 units; at a
    // capacity of 200 it takes 100.
    return float(_moneyCapacity) * float(percentage) / 100.f <= float(_currentMoneyCount);
}

void BankControl::ApplyPickupVisibility() {
    if (_moneyCollectObject) _moneyCollectObject->SetActive(PickupDue());
}

void BankControl::ShowStore() {
    if (_moneyCollectedText)
        _moneyCollectedText->text = std::to_string(_currentMoneyCount) + "/" + std::to_string(_moneyCapacity);
}

void BankControl::SaveStore(int amount) {
    wy::Prefs::SetInt(PlayerPrefKeys::BankCurrentMoneyCount, amount);
}

void BankControl::CollectMoney() {
    GameController* controller = GameController::instance.get();
    if (!controller) {
        wy::Log::ErrorOnce("BankControl.noController",
                           "BankControl: no game controller to pay; the money stays in the bank");
        return;
    }
    const int amount = _currentMoneyCount;
    // The saved store is emptied by the controller as it pays, in the same write as the money.
    _currentMoneyCount = 0;
    controller->AddMoney(amount, *this);
}

void BankControl::UpgradeBankCapacity() {
    ++capacityLevel;
    wy::Prefs::SetInt(PlayerPrefKeys::BankCapacityLevel, capacityLevel);
    _moneyCapacity = CapacityAt(capacityLevel);
    ShowStore();
}

void BankControl::UpgradeBankIncomeRate() {
    ++incomeRateLevel;
    wy::Prefs::SetInt(PlayerPrefKeys::BankIncomeRateLevel, incomeRateLevel);
    _moneyGiveInterval = GiveIntervalAt(incomeRateLevel);
}

void BankControl::MoneyEarnedStart() {
    MoneyEarnedSeq.Restart();
}

// Undoes the rise and the fade before hiding the label, so the next payout starts from the same
// place at full opacity.
void BankControl::MoneyEarnedEnded() {
    MoneyEarnedSeq.Pause();
    if (!MoneyEarnedObject) return;
    MoneyEarnedObject->transform()->SetLocalPosition(PlusOneObjectDefaultPos);
    if (auto* group = MoneyEarnedObject->GetComponentInChildren<wy::CanvasGroup>(true)) group->SetAlpha(1.f);
    MoneyEarnedObject->SetActive(false);
}

}  // namespace game
