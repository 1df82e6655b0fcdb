/*
 * Collects references to the base's buildings, pads and other goal places in one pass over the
 * scene, then answers lookups from them without searching again. Gather fills a value that the
 * caller keeps; a place that does not exist in the scene stays null or leaves its list empty. The
 * lookups go from a material to its factory or pad through the base controller, and from a factory
 * to its stash.
 */
#include "game/guide/GoalPlaces.h"

#include "game/base/BaseBuildArea.h"
#include "game/base/BaseController.h"
#include "game/base/DrillControl.h"
#include "game/base/ExchangeArea.h"
#include "game/base/FactoryScript.h"
#include "game/base/GoldUpgradePoint.h"
#include "game/base/StashArea.h"
#include "game/base/UpgradeCenter.h"
#include "game/demolition/RockSpawner.h"
#include "game/modes/TargetBuildingParted.h"
#include "game/money/BankControl.h"
#include "platform/scene/Scene.h"

namespace game {

namespace {

template <class T>
std::vector<wy::Ref<T>> AllOf(const wy::Scene& scene) {
    std::vector<wy::Ref<T>> out;
    // The true argument takes in inactive objects too, so users of the lists must check for
    // themselves whether a place is active.
    for (T* t : scene.FindObjectsOfType<T>(true)) out.emplace_back(t);
    return out;
}

}  // namespace

GoalPlaces GoalPlaces::Gather(const wy::Scene& scene) {
    GoalPlaces p;
    p.base = scene.FindObjectOfType<BaseController>(true);
    p.center = scene.FindObjectOfType<UpgradeCenter>(true);
    p.exchange = scene.FindObjectOfType<ExchangeArea>(true);
    p.drill = scene.FindObjectOfType<DrillControl>(true);
    p.bank = scene.FindObjectOfType<BankControl>(true);
    p.stashes = AllOf<StashArea>(scene);
    p.upgradePoints = AllOf<GoldUpgradePoint>(scene);
    p.partBuilt = AllOf<TargetBuildingParted>(scene);
    p.rockSpawners = AllOf<RockSpawner>(scene);
    return p;
}

// Null has three causes the caller cannot tell apart: no base, a material without a factory, or a
// factory not assigned on the base.
FactoryScript* GoalPlaces::FactoryOf(CollectibleType kind) const {
    if (!base) return nullptr;
    switch (kind) {
        case CollectibleType::Cement:
            return base->cementFactory.get();
        case CollectibleType::Grass:
            return base->grassFactory.get();
        case CollectibleType::Wood:
            return base->sawmillFactory.get();
        default:
            return nullptr;
    }
}

BaseBuildArea* GoalPlaces::PadOf(CollectibleType kind) const {
    if (!base) return nullptr;
    switch (kind) {
        case CollectibleType::Cement:
            return base->cementBuildArea.get();
        case CollectibleType::Grass:
            return base->grassBuildArea.get();
        case CollectibleType::Wood:
            return base->sawmillBuildArea.get();
        default:
            return nullptr;
    }
}

// Matches by the identity of the linked factory; if several stashes share one, the first in the
// list wins.
StashArea* GoalPlaces::StashOf(const FactoryScript& factory) const {
    for (const auto& stash : stashes)
        if (stash && stash->linkedFactory.get() == &factory) return stash.get();
    return nullptr;
}

}  // namespace game
