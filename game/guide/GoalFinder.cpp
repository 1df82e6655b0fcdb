#include "game/guide/GoalFinder.h"

#include "game/guide/GoalSources.h"

namespace game {

namespace {

// The order is the priority: the first source with a goal wins.
constexpr GoalSource kSources[] = {
    LeaveCompletedLevel,      // the gate, then the button in the base
    DeliverToSite,            // a site the stack can fill
    PourRubble,               // a part-built building while the wagon has rubble
    PayPadInBase,             // in the base with the gold for a pad
    CollectBankMoney,         // in the base while the bank's coins wait
    BreakBuilding,            // the nearest building the breaker can break
    FetchSiteMaterial,        // a site's cement, grass or wood from the base
    BreakWhenFull,            // full, with buildings left
    UpgradeForHardBuildings,  // only too-hard buildings left: the upgrade centre
    TooHardBuilding,          // nothing else to do: the building that wants the upgrade
};

}  // namespace

float GoalReachedDistance(Goal::Kind kind) {
    switch (kind) {
        case Goal::Kind::Site:
            return 2.5f;
        case Goal::Kind::Building:
        case Goal::Kind::PartBuilt:
            return 4.5f;
        case Goal::Kind::Gate:
        case Goal::Kind::Base:
            return 3.f;
        case Goal::Kind::Pad:
        case Goal::Kind::Stash:
            return 2.f;
        case Goal::Kind::Exchange:
            return 2.5f;
        case Goal::Kind::Pickup:
            return 1.5f;
        case Goal::Kind::None:
            break;
    }
    return 0.f;
}

Goal FindGoal(const GoalInputs& in) {
    if (!in.manager) return {};
    const GoalSituation situation(in);
    for (GoalSource source : kSources)
        if (std::optional<Goal> goal = source(situation)) return *goal;
    return {};
}

}  // namespace game
