#pragma once
#include <optional>
#include <string>
#include <vector>

#include "game/guide/GoalFinder.h"
#include "game/items/CollectibleType.h"

namespace game {

class BuildArea;

// The nearest of a kind of place, on the ground plane.
struct Nearest {
    float distance = -1.f;
    wy::Vec3 position{0.f};
    bool found() const { return distance >= 0.f; }
    void Offer(wy::Vec3 from, wy::Vec3 at);
};

// The facts every goal source reads, worked out once per choice.
struct GoalSituation {
    explicit GoalSituation(const GoalInputs& inputs);

    const GoalInputs& in;
    bool full = false;                    // the stack takes no more
    std::vector<const BuildArea*> sites;  // open and not yet built, nearest first
    Nearest breakable;                    // standing buildings the breaker can break
    Nearest hard;                         // standing buildings too hard for it
    Nearest rock;                         // standing rocks, an endless source of bricks
    Nearest levelRock;                    // of those, the ones on the level being played

    int Carried(CollectibleType kind) const;
    int CarriedItems() const;   // the materials riding the stack (gold is not carried as items)
    bool BricksWanted() const;  // an open site still wants more bricks than the stack carries
    float DistanceTo(wy::Vec3 at) const;
};

// One kind of next step: a goal when its kind applies now, else none. FindGoal asks them in turn and
// takes the first; a new kind of goal is a new source in that list.
using GoalSource = std::optional<Goal> (*)(const GoalSituation&);

Goal MakeGoal(Goal::Kind kind, wy::Vec3 position, std::string hint);

// The level's own steps (LevelGoals.cpp).
std::optional<Goal> LeaveCompletedLevel(const GoalSituation& s);
std::optional<Goal> DeliverToSite(const GoalSituation& s);
std::optional<Goal> BreakBuilding(const GoalSituation& s);
std::optional<Goal> BreakWhenFull(const GoalSituation& s);
std::optional<Goal> TooHardBuilding(const GoalSituation& s);

// The base economy (BaseGoals.cpp).
std::optional<Goal> PayPadInBase(const GoalSituation& s);
std::optional<Goal> FetchSiteMaterial(const GoalSituation& s);
std::optional<Goal> UpgradeForHardBuildings(const GoalSituation& s);

// The bank's money (MoneyGoals.cpp).
std::optional<Goal> CollectBankMoney(const GoalSituation& s);

// The break/build vehicle's rubble (PartBuiltGoals.cpp).
std::optional<Goal> PourRubble(const GoalSituation& s);

}  // namespace game
