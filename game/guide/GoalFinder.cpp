#include "game/guide/GoalFinder.h"

#include <cmath>
#include <limits>

#include "game/base/BuildArea.h"
#include "game/core/DemolishParcel.h"
#include "game/core/Level.h"
#include "game/core/LevelManager.h"
#include "game/demolition/BuildingPartedCollision.h"
#include "game/items/StackControl.h"

namespace game {

namespace {

float FlatDistance(wy::Vec3 a, wy::Vec3 b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

struct Nearest {
    float distance = std::numeric_limits<float>::max();
    wy::Vec3 position{0.f};
    int needs = 0;
    bool found() const { return distance < std::numeric_limits<float>::max(); }
    void Offer(wy::Vec3 from, wy::Vec3 at, int need = 0) {
        float d = FlatDistance(from, at);
        if (d < distance) {
            distance = d;
            position = at;
            needs = need;
        }
    }
};

}  // namespace

float GoalReachedDistance(Goal::Kind kind) {
    switch (kind) {
        case Goal::Kind::Site:
            return 2.5f;
        case Goal::Kind::Building:
            return 4.5f;
        case Goal::Kind::Gate:
        case Goal::Kind::Base:
            return 3.f;
        case Goal::Kind::None:
            break;
    }
    return 0.f;
}

Goal FindGoal(const LevelManager& manager, const Level* level, const StackControl* stack, wy::Vec3 vehicle,
              int demolishPower) {
    Goal goal;
    if (manager.levelCompleted()) {
        if (manager.insideBase()) {
            goal.kind = Goal::Kind::Base;
            goal.hint = "Stop and press NEXT LEVEL";
            goal.position = manager.insideBaseReferenceObject
                                ? manager.insideBaseReferenceObject->position() - wy::Vec3(0.f, 0.f, 8.f)
                                : vehicle;
        } else {
            goal.kind = Goal::Kind::Gate;
            goal.hint = "Back to the base";
            goal.position =
                manager.insideBaseReferenceObject ? manager.insideBaseReferenceObject->position() : vehicle;
        }
        return goal;
    }
    if (!level) return goal;

    const int bricks = stack ? stack->BrickCount() : 0;
    const bool full = stack && int(stack->collectedItems.size()) >= stack->currentStackCapacity;
    Nearest site, breakable, hard;
    for (const auto& s : level->buildAreaList) {
        if (!s || !s->gameObject()->activeInHierarchy() || s->completed() || !s->needBrick) continue;
        site.Offer(vehicle, s->transform()->position(), s->brickNeeded - s->currentBricks);
    }
    for (const auto& parcel : level->parcelList) {
        if (!parcel) continue;
        for (const auto& b : parcel->buildingList) {
            if (!b || b->IsBuildingCollapsed || !b->gameObject()->activeInHierarchy()) continue;
            (demolishPower >= b->demolishDifficulty ? breakable : hard)
                .Offer(vehicle, b->transform()->position());
        }
    }
    auto toSite = [&] {
        goal.kind = Goal::Kind::Site;
        goal.position = site.position;
        goal.hint = "Park on the site";
    };
    auto toBuilding = [&](const Nearest& building) {
        goal.kind = Goal::Kind::Building;
        goal.position = building.position;
        goal.hint = full ? "Full: break the rest" : "Break buildings";
    };
    if (site.found() && bricks > 0 && (full || !breakable.found() || bricks >= site.needs))
        toSite();
    else if (breakable.found() && !full)
        toBuilding(breakable);
    else if (site.found() && bricks > 0)
        toSite();
    else if (breakable.found())
        toBuilding(breakable);
    else if (hard.found()) {
        toBuilding(hard);
        goal.hint = "Too hard: upgrade needed";
    }
    return goal;
}

}  // namespace game
