// The money economy's steps.
#include "game/core/LevelManager.h"
#include "game/guide/GoalPlaces.h"
#include "game/guide/GoalSources.h"
#include "game/money/BankControl.h"
#include "platform/scene/GameObject.h"

namespace game {

// In the base while the bank's coins spin in front of it: drive into them.
std::optional<Goal> CollectBankMoney(const GoalSituation& s) {
    if (!s.in.places || !s.in.manager->insideBase()) return std::nullopt;
    const BankControl* bank = s.in.places->bank.get();
    const wy::GameObject* coins = bank ? bank->_moneyCollectObject.get() : nullptr;
    if (!coins || !bank->gameObject()->activeInHierarchy() || !coins->activeInHierarchy())
        return std::nullopt;
    return MakeGoal(Goal::Kind::Pickup, coins->transform()->position(), "Take the bank's money");
}

}  // namespace game
