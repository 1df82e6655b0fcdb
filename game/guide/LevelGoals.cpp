// The level's own steps: out once it is done, its sites and its buildings.
#include "game/base/BuildArea.h"
#include "game/core/LevelManager.h"
#include "game/guide/GoalSources.h"

namespace game {

std::optional<Goal> LeaveCompletedLevel(const GoalSituation& s) {
    const LevelManager& manager = *s.in.manager;
    if (!manager.levelCompleted()) return std::nullopt;
    const wy::Transform* gate = manager.insideBaseReferenceObject.get();
    if (manager.insideBase())
        return MakeGoal(Goal::Kind::Base, gate ? gate->position() - wy::Vec3(0.f, 0.f, 8.f) : s.in.vehicle,
                        "Stop and press NEXT LEVEL");
    return MakeGoal(Goal::Kind::Gate, gate ? gate->position() : s.in.vehicle, "Back to the base");
}

namespace {

bool Paid(const BuildArea& site) {
    for (CollectibleType kind : {CollectibleType::Brick, CollectibleType::Cement, CollectibleType::Grass,
                                 CollectibleType::Wood, CollectibleType::Gold})
        if (site.StillNeeded(kind) > 0) return false;
    return true;
}

}  // namespace

// The nearest site the stack can give all it still needs of a material (a base material is only ever
// fetched for a site, so any of it counts); any site that takes something once the stack is full or
// nothing is left to break.
std::optional<Goal> DeliverToSite(const GoalSituation& s) {
    const BuildArea* taking = nullptr;
    const BuildArea* covered = nullptr;
    for (const BuildArea* site : s.sites) {
        bool takes = false, covers = false;
        for (CollectibleType kind : {CollectibleType::Brick, CollectibleType::Cement, CollectibleType::Grass,
                                     CollectibleType::Wood}) {
            const int need = site->StillNeeded(kind), carried = s.Carried(kind);
            if (need <= 0 || carried <= 0) continue;
            takes = true;
            covers = covers || carried >= need || kind != CollectibleType::Brick;
        }
        if (takes && !taking) taking = site;
        if (covers && !covered) covered = site;
    }
    const BuildArea* site = covered ? covered : (s.full || !s.breakable.found() ? taking : nullptr);
    if (!site && !s.breakable.found())
        for (const BuildArea* paid : s.sites)  // all given, the last items still landing: stay for the show
            if (Paid(*paid)) {
                site = paid;
                break;
            }
    if (!site) return std::nullopt;
    return MakeGoal(Goal::Kind::Site, site->transform()->position(), "Park on the site");
}

std::optional<Goal> BreakBuilding(const GoalSituation& s) {
    if (!s.breakable.found() || s.full) return std::nullopt;
    // A nearer rock of the level gives the bricks a site waits for; the buildings still have to go for
    // the parcels.
    if (s.levelRock.found() && s.levelRock.distance < s.breakable.distance && s.BricksWanted())
        return MakeGoal(Goal::Kind::Building, s.levelRock.position, "Break the rock");
    return MakeGoal(Goal::Kind::Building, s.breakable.position, "Break buildings");
}

std::optional<Goal> BreakWhenFull(const GoalSituation& s) {
    if (!s.breakable.found()) return std::nullopt;
    return MakeGoal(Goal::Kind::Building, s.breakable.position, "Full: break the rest");
}

std::optional<Goal> TooHardBuilding(const GoalSituation& s) {
    if (!s.hard.found()) return std::nullopt;
    return MakeGoal(Goal::Kind::Building, s.hard.position, "Too hard: upgrade needed");
}

}  // namespace game
