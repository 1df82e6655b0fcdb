// The base economy's steps: pads the player can pay, the way to a site's base material, and the gold
// an upgrade wants.
#include "game/base/BaseBuildArea.h"
#include "game/base/DrillControl.h"
#include "game/base/DrillUpgradePoint.h"
#include "game/base/ExchangeArea.h"
#include "game/base/FactoryScript.h"
#include "game/base/FactoryUpgradePoint.h"
#include "game/base/StashArea.h"
#include "game/base/UpgradeCenter.h"
#include "game/base/UpgradeCenterUpgradePoint.h"
#include "game/core/LevelManager.h"
#include "game/guide/GoalPlaces.h"
#include "game/guide/GoalSources.h"
#include "game/items/Collectible.h"
#include "platform/physics/Collider.h"
#include "platform/scene/GameObject.h"

namespace game {

namespace {

bool Shown(const wy::Component* c) {
    return c && c->gameObject()->activeInHierarchy();
}

wy::Vec3 At(const wy::Component& c) {
    return c.transform()->position();
}

// As the hints say it.
std::string SpokenName(CollectibleType kind) {
    switch (kind) {
        case CollectibleType::Cement:
            return "cement";
        case CollectibleType::Grass:
            return "grass";
        case CollectibleType::Wood:
            return "wood";
        default:
            return "bricks";
    }
}

std::string FactoryName(CollectibleType kind) {
    return kind == CollectibleType::Wood ? "sawmill" : SpokenName(kind) + " factory";
}

// Gold still wanted before the pad buys something; 0 when it takes none.
int LeftToPay(const GoldUpgradePoint& point) {
    return point.AcceptsGold() ? point.currentUpgradeCost - point.goldReceived : 0;
}
int LeftToPay(const BaseBuildArea& pad) {
    return pad.needGold ? pad.goldNeeded - pad.currentGold : 0;
}

std::string UpgradeHint(const GoldUpgradePoint& point) {
    if (dynamic_cast<const UpgradeCenterUpgradePoint*>(&point)) return "Pay the upgrade centre";
    if (dynamic_cast<const DrillUpgradePoint*>(&point)) return "Upgrade the drill";
    if (auto* f = dynamic_cast<const FactoryUpgradePoint*>(&point); f && f->factory)
        return "Upgrade the " + FactoryName(f->factory->collectibleType);
    return "Pay the pad";
}

// The first of a producer's items still lying where it was laid.
const Collectible* Waiting(const std::vector<wy::Ref<Collectible>>& items) {
    for (const auto& item : items)
        if (item && item->_collider && item->_collider->enabled()) return item.get();
    return nullptr;
}

// Bricks when no building is left to give them: the drill's pile, a rock, or beside the drill while it
// drills.
std::optional<Goal> DrillBricks(const GoalSituation& s) {
    const DrillControl* drill = s.in.places->drill.get();
    if (!Shown(drill) || s.full) return std::nullopt;
    if (const Collectible* item = Waiting(drill->generatedMaterials))
        return MakeGoal(Goal::Kind::Pickup, At(*item), "Pick up the drill's bricks");
    if (s.rock.found()) return MakeGoal(Goal::Kind::Building, s.rock.position, "Break the rock");
    if (drill->debrisStackPoints.empty() || !drill->debrisStackPoints[0]) return std::nullopt;
    return MakeGoal(Goal::Kind::Pickup, drill->debrisStackPoints[0]->position(), "Wait for the drill");
}

// Gold for a price: sell what the stack carries once it is enough (or all there is), else fetch more.
std::optional<Goal> EarnGold(const GoalSituation& s, int price) {
    const ExchangeArea* exchange = s.in.places->exchange.get();
    if (!Shown(exchange)) return std::nullopt;
    const int items = s.CarriedItems(), wanted = price - s.Carried(CollectibleType::Gold);
    const DrillControl* drill = s.in.places->drill.get();
    const bool more = !s.full && Shown(drill) && Waiting(drill->generatedMaterials);
    if (items > 0 && (items >= wanted || !more))
        return MakeGoal(Goal::Kind::Exchange, At(*exchange), "Sell for gold");
    return DrillBricks(s);
}

// Getting a base material: buy its factory, pick up its output, stash bricks in it.
std::optional<Goal> FetchMaterial(const GoalSituation& s, CollectibleType kind) {
    const GoalPlaces& places = *s.in.places;
    const FactoryScript* factory = places.FactoryOf(kind);
    if (!factory) return std::nullopt;
    if (!factory->initialized()) {
        const BaseBuildArea* pad = places.PadOf(kind);
        if (!Shown(pad) || LeftToPay(*pad) <= 0) return std::nullopt;  // not for sale yet
        if (s.Carried(CollectibleType::Gold) >= LeftToPay(*pad))
            return MakeGoal(Goal::Kind::Pad, At(*pad), "Buy the " + FactoryName(kind));
        return EarnGold(s, LeftToPay(*pad));
    }
    if (!s.full)
        if (const Collectible* item = Waiting(factory->generatedMaterials))
            return MakeGoal(Goal::Kind::Pickup, At(*item), "Pick up the " + SpokenName(kind));
    if (const StashArea* stash = places.StashOf(*factory);
        Shown(stash) && s.Carried(CollectibleType::Brick) > 0) {
        // Standing on a full stash, stay: the factory frees room as it works.
        const bool room = factory->currentStashCount < factory->stashCapacity;
        if (room || s.DistanceTo(At(*stash)) < GoalReachedDistance(Goal::Kind::Stash))
            return MakeGoal(Goal::Kind::Stash, At(*stash), "Bricks to the " + FactoryName(kind));
    }
    if ((factory->currentStashCount > 0 || factory->bricksOnBelts() > 0) &&
        !factory->SortOutputTransforms.empty() && factory->SortOutputTransforms[0])
        return MakeGoal(Goal::Kind::Pickup, factory->SortOutputTransforms[0]->position(),
                        "The " + SpokenName(kind) + " is coming");
    if (s.full) return std::nullopt;
    return DrillBricks(s);
}

}  // namespace

// In the base with the gold to finish a pad: the one an open site or the too-hard buildings want
// first, else the nearest.
std::optional<Goal> PayPadInBase(const GoalSituation& s) {
    if (!s.in.places || !s.in.manager->insideBase()) return std::nullopt;
    const int gold = s.Carried(CollectibleType::Gold);
    if (gold <= 0) return std::nullopt;
    std::optional<Goal> best;
    bool bestWanted = false;
    float bestDistance = 0.f;
    auto offer = [&](const wy::Component& pad, int left, bool wanted, std::string hint) {
        if (left <= 0 || left > gold || !Shown(&pad)) return;
        const float d = s.DistanceTo(At(pad));
        if (best && (bestWanted > wanted || (bestWanted == wanted && d >= bestDistance))) return;
        best = MakeGoal(Goal::Kind::Pad, At(pad), std::move(hint));
        bestWanted = wanted;
        bestDistance = d;
    };
    const UpgradeCenter* center = s.in.places->center.get();
    const bool upgradeWanted = s.hard.found() && !s.breakable.found();
    for (const auto& point : s.in.places->upgradePoints)
        if (point)
            offer(*point, LeftToPay(*point),
                  upgradeWanted && center && point.get() == center->upgradePoint.get(), UpgradeHint(*point));
    for (CollectibleType kind : {CollectibleType::Cement, CollectibleType::Grass, CollectibleType::Wood})
        if (const BaseBuildArea* pad = s.in.places->PadOf(kind)) {
            bool wanted = false;
            for (const BuildArea* site : s.sites) wanted = wanted || site->StillNeeded(kind) > 0;
            offer(*pad, LeftToPay(*pad), wanted, "Buy the " + FactoryName(kind));
        }
    return best;
}

std::optional<Goal> FetchSiteMaterial(const GoalSituation& s) {
    if (!s.in.places) return std::nullopt;
    for (const BuildArea* site : s.sites)
        for (CollectibleType kind : {CollectibleType::Cement, CollectibleType::Grass, CollectibleType::Wood})
            if (site->StillNeeded(kind) > 0 && s.Carried(kind) == 0)
                if (std::optional<Goal> goal = FetchMaterial(s, kind)) return goal;
    return std::nullopt;
}

std::optional<Goal> UpgradeForHardBuildings(const GoalSituation& s) {
    if (!s.in.places || s.breakable.found() || !s.hard.found()) return std::nullopt;
    const UpgradeCenter* center = s.in.places->center.get();
    const UpgradeCenterUpgradePoint* point = center ? center->upgradePoint.get() : nullptr;
    if (!Shown(point) || LeftToPay(*point) <= 0) return std::nullopt;
    if (s.Carried(CollectibleType::Gold) >= LeftToPay(*point))
        return MakeGoal(Goal::Kind::Pad, At(*point), "Pay the upgrade centre");
    return EarnGold(s, LeftToPay(*point));
}

}  // namespace game
