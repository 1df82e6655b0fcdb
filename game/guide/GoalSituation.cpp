/*
 * Boils the goal inputs down to the facts the goal sources share: whether the stack is full, which
 * sites are open, and the nearest buildings and rocks. The constructor does the scanning once, and
 * the query methods then combine its results with the live stack counts. Distances ignore height,
 * so a place on a slope ranks by its ground distance alone.
 */
#include <algorithm>
#include <cmath>

#include "game/base/BuildArea.h"
#include "game/core/DemolishParcel.h"
#include "game/core/Level.h"
#include "game/demolition/BuildingPartedCollision.h"
#include "game/demolition/RockSpawner.h"
#include "game/guide/GoalPlaces.h"
#include "game/guide/GoalSources.h"
#include "game/items/StackControl.h"
#include "platform/scene/GameObject.h"

namespace game {

namespace {

float FlatDistance(wy::Vec3 a, wy::Vec3 b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}

}  // namespace

void Nearest::Offer(wy::Vec3 from, wy::Vec3 at) {
    float d = FlatDistance(from, at);
    // The first offer is taken whatever its distance, as the starting -1 means nothing found. On a
    // tie the earlier one stays.
    if (!found() || d < distance) {
        distance = d;
        position = at;
    }
}

Goal MakeGoal(Goal::Kind kind, wy::Vec3 position, std::string hint) {
    Goal goal;
    goal.kind = kind;
    goal.position = position;
    goal.hint = std::move(hint);
    return goal;
}

// Keeps a reference to the inputs, not a copy, so they must outlive this object.
GoalSituation::GoalSituation(const GoalInputs& inputs) : in(inputs) {
    full = in.stack && int(in.stack->collectedItems.size()) >= in.stack->currentStackCapacity;
    if (in.places)
        for (const auto& spawner : in.places->rockSpawners)
            if (const BuildingPartedCollision* r = spawner ? spawner->standingRock() : nullptr) {
                rock.Offer(in.vehicle, r->transform()->position());
                // Tested by the spawner's parent level, not the rock's, and only after the rock
                // was offered to the wider set.
                if (in.level && spawner->gameObject()->GetComponentInParent<Level>() == in.level)
                    levelRock.Offer(in.vehicle, r->transform()->position());
            }
    // Without a level the rocks above are still known, but sites and buildings stay empty.
    if (!in.level) return;
    for (const auto& s : in.level->buildAreaList)
        if (s && s->gameObject()->activeInHierarchy() && !s->completed()) sites.push_back(s.get());
    // Goal sources take the first fitting site, so this order is what makes it the nearest. Being
    // stable, the sort keeps equally distant sites in the level's own order.
    std::stable_sort(sites.begin(), sites.end(), [&](const BuildArea* a, const BuildArea* b) {
        return DistanceTo(a->transform()->position()) < DistanceTo(b->transform()->position());
    });
    for (const auto& parcel : in.level->parcelList) {
        if (!parcel) continue;
        for (const auto& b : parcel->buildingList) {
            // Equal power is enough: power 3 puts a building of difficulty 3 in breakable and one
            // of difficulty 4 in hard.
            if (!b || b->IsBuildingCollapsed || !b->gameObject()->activeInHierarchy()) continue;
            (in.demolishPower >= b->demolishDifficulty ? breakable : hard)
                .Offer(in.vehicle, b->transform()->position());
        }
    }
}

int GoalSituation::Carried(CollectibleType kind) const {
    if (!in.stack) return 0;
    switch (kind) {
        case CollectibleType::Brick:
            return in.stack->BrickCount();
        case CollectibleType::Cement:
            return in.stack->CementCount();
        case CollectibleType::Grass:
            return in.stack->GrassCount();
        case CollectibleType::Wood:
            return in.stack->WoodCount();
        case CollectibleType::Gold:
            return in.stack->GoldCount();
    }
    return 0;
}

int GoalSituation::CarriedItems() const {
    int items = 0;
    for (CollectibleType kind :
         {CollectibleType::Brick, CollectibleType::Cement, CollectibleType::Grass, CollectibleType::Wood})
        items += Carried(kind);
    return items;
}

// Sums the need over all open sites. Two sites wanting 10 and 5 against 12 carried still gives
// true, though either could be filled alone. The clamp keeps a negative need at one site from
// cancelling another's.
bool GoalSituation::BricksWanted() const {
    int wanted = 0;
    for (const BuildArea* site : sites) wanted += std::max(0, site->StillNeeded(CollectibleType::Brick));
    return wanted > Carried(CollectibleType::Brick);
}

float GoalSituation::DistanceTo(wy::Vec3 at) const {
    return FlatDistance(in.vehicle, at);
}

}  // namespace game
