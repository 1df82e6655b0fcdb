#pragma once
#include <vector>

#include "game/items/CollectibleType.h"
#include "platform/core/Ref.h"

namespace wy {
class Scene;
}

namespace game {

class BankControl;
class BaseBuildArea;
class BaseController;
class DrillControl;
class ExchangeArea;
class FactoryScript;
class GoldUpgradePoint;
class RockSpawner;
class StashArea;
class TargetBuildingParted;
class UpgradeCenter;

// The places outside a level's parcels and sites that can be a goal: the base's pads and producers, the
// bank, the part-built buildings and the rock spawners. Gathered once per loaded level (hidden ones too:
// they show later), so the marker never searches the scene per frame.
class GoalPlaces {
public:
    static GoalPlaces Gather(const wy::Scene& scene);

    wy::Ref<BaseController> base;
    wy::Ref<UpgradeCenter> center;
    wy::Ref<ExchangeArea> exchange;
    wy::Ref<DrillControl> drill;
    wy::Ref<BankControl> bank;
    std::vector<wy::Ref<StashArea>> stashes;
    std::vector<wy::Ref<GoldUpgradePoint>> upgradePoints;
    std::vector<wy::Ref<TargetBuildingParted>> partBuilt;
    std::vector<wy::Ref<RockSpawner>> rockSpawners;

    // The factory making a material and the pad that sells it; null for bricks and gold.
    FactoryScript* FactoryOf(CollectibleType kind) const;
    BaseBuildArea* PadOf(CollectibleType kind) const;
    StashArea* StashOf(const FactoryScript& factory) const;
};

}  // namespace game
