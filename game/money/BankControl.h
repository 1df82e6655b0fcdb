#pragma once
#include "game/modes/TargetBuildingParted.h"
#include "platform/content/Reflection.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/Tween.h"
#include "platform/ui/TextLabel.h"

namespace game {

// The base's bank: once its building stands it earns one unit of money at a time, at its income rate,
// up to its capacity, and shows a spinning pick-up from a share of the capacity on. Driving into the
// pick-up hands the stored amount to the game controller. Its levels and its store survive restarts.
class BankControl : public wy::Component {
public:
    wy::Ref<TargetBuildingParted> targetBuilding;
    wy::Ref<wy::TextLabel> _moneyCollectedText;
    int _defaultMoneyCapacity = 100;
    int _moneyCapacity = 100;
    int _moneyPerSecond = 0;
    int moneyCapacityIncrease = 0;
    int incomeRateIncrease = 0;
    int percentage = 50;
    int _currentMoneyCount = 0;
    float _moneyGiveInterval = 1.f;
    float _timeLeft = 1.f;
    int capacityLevel = 0;
    int incomeRateLevel = 0;
    int _totalBuildingsCompleted = 1;
    wy::Ref<wy::GameObject> _moneyCollectObject;
    wy::Ref<wy::GameObject> MoneyEarnedObject;
    wy::Sequence MoneyEarnedSeq;
    wy::Vec3 PlusOneObjectDefaultPos{0.f};
    wy::Ref<wy::TextLabel> MoneyEarnedText;
    bool CanShowPopUp = false;
    bool StopCounting = false;

    void Start() override;
    void Update() override;

    // Hands the stored amount to the game controller, which pays it now or after the bonus pop-up.
    void CollectMoney();
    void UpgradeBankCapacity();
    void UpgradeBankIncomeRate();
    void MoneyEarnedStart();
    void MoneyEarnedEnded();

    // The capacity and the seconds per unit at a level.
    int CapacityAt(int level) const { return _defaultMoneyCapacity * (level + 1); }
    static float GiveIntervalAt(int level) { return 1.f / float(level + 1); }
    // The stored amount from which the pick-up shows.
    bool PickupDue() const;
    // The store as saved: the amount a collection waiting on the pop-up still holds, until it is paid.
    static void SaveStore(int amount);

private:
    void ShowStore();
    void ApplyPickupVisibility();

    WY_COMPONENT(BankControl, 0, targetBuilding, _moneyCollectedText, _defaultMoneyCapacity, _moneyCapacity,
                 _moneyPerSecond, moneyCapacityIncrease, incomeRateIncrease, percentage, _currentMoneyCount,
                 _moneyGiveInterval, _timeLeft, capacityLevel, incomeRateLevel, _totalBuildingsCompleted,
                 _moneyCollectObject, MoneyEarnedObject, PlusOneObjectDefaultPos, MoneyEarnedText,
                 CanShowPopUp, StopCounting)
};

}  // namespace game
