#include "game/items/Spender.h"

#include "game/base/BaseBuildArea.h"
#include "game/base/BuildArea.h"
#include "game/base/DrillUpgradePoint.h"
#include "game/base/ExchangeArea.h"
#include "game/base/FactoryUpgradePoint.h"
#include "game/base/StashArea.h"
#include "game/base/UpgradeCenterUpgradePoint.h"
#include "platform/prefs/Prefs.h"
#include "platform/scene/GameObject.h"

namespace game {

namespace {
// A step's payments land in the store as one change: the stack's gold and the receiver's count stay
// in step, and the step writes once instead of five times.
template <class F>
void Times(int n, const F& step) {
    wy::Prefs::Batch payments;
    for (int i = 0; i < n; ++i) step();
    payments.Commit();
}
}  // namespace

// A base-economy receiver joins with one row: its tag, what entering stores in the stack, what each
// step of staying pays (a StackControl operation built on PayGold, StashOneBrick or ExchangeTopItem)
// and, for the stash, what leaving does.
const std::vector<Spender::Receiver>& Spender::Receivers() {
    static const std::vector<Receiver> receivers = {
        {"BuildArea",
         [](StackControl& stack, wy::Collider& other) {
             stack.interactedBuildArea = other.gameObject()->GetComponent<BuildArea>();
         },
         [](StackControl& stack, wy::Collider&) { stack.SpendingMaterial(); },
         {}},
        {"BaseBuildArea",
         [](StackControl& stack, wy::Collider& other) {
             stack.interactedBaseBuildArea = other.gameObject()->GetComponent<BaseBuildArea>();
         },
         [](StackControl& stack, wy::Collider&) { Times(5, [&] { stack.SpendGoldBaseBuildArea(); }); },
         {}},
        {"FactoryUpgradePoint",
         [](StackControl& stack, wy::Collider& other) {
             stack.interactedFactoryUpgradePoint = other.gameObject()->GetComponent<FactoryUpgradePoint>();
         },
         [](StackControl& stack, wy::Collider&) { stack.SpendGold(); },
         {}},
        {"DrillUpgradePoint",
         [](StackControl& stack, wy::Collider& other) {
             stack.interactedDrillUpgradePoint = other.gameObject()->GetComponent<DrillUpgradePoint>();
         },
         [](StackControl& stack, wy::Collider&) { stack.SpendGoldDrillUpgrade(); },
         {}},
        {"UpgradeCenterUpgradePoint",
         [](StackControl& stack, wy::Collider& other) {
             stack.interactedUpgradeCenterUpgradePoint =
                 other.gameObject()->GetComponent<UpgradeCenterUpgradePoint>();
         },
         [](StackControl& stack, wy::Collider&) { Times(5, [&] { stack.SpendGoldUpgrade(); }); },
         {}},
        {"StashArea",
         [](StackControl& stack, wy::Collider& other) {
             stack.interactedStashArea = other.gameObject()->GetComponent<StashArea>();
         },
         [](StackControl& stack, wy::Collider&) { stack.StashBrick(); },
         [](StackControl& stack, wy::Collider&) { stack.StashingEnded(); }},
        {"ExchangeArea",
         [](StackControl& stack, wy::Collider& other) {
             stack.interactedExchangeArea = other.gameObject()->GetComponent<ExchangeArea>();
         },
         [](StackControl& stack, wy::Collider&) { Times(5, [&] { stack.SpendCollectableOnExchange(); }); },
         {}},
    };
    return receivers;
}

void Spender::OnTriggerEnter(wy::Collider& other) {
    Dispatch(other, Contact::Enter);
}
void Spender::OnTriggerStay(wy::Collider& other) {
    Dispatch(other, Contact::Stay);
}
void Spender::OnTriggerExit(wy::Collider& other) {
    Dispatch(other, Contact::Leave);
}

void Spender::Dispatch(wy::Collider& other, Contact contact) {
    if (!stackControl) return;
    const wy::GameObject* object = other.gameObject();
    for (const Receiver& receiver : Receivers()) {
        // Staying on a stash is recognised by the authored tag; entering and leaving by the fixed one.
        const std::string& tag =
            (contact == Contact::Stay && receiver.tag == "StashArea") ? StashAreaTag : receiver.tag;
        if (!object->CompareTag(tag)) continue;
        const Action& action = contact == Contact::Enter  ? receiver.enter
                               : contact == Contact::Stay ? receiver.stay
                                                          : receiver.leave;
        if (action) action(*stackControl, other);
        return;
    }
}

}  // namespace game
