/*
 * Feeds a row of bricks from a timer. Start restores the level and the pile, Update decides
 * whether there is room, and LateUpdate counts down and calls ExtractBrick. The size of
 * generatedMaterials decides how full the pile is; ExtractBrick and RemoveFromList change it and
 * must keep sortCounter, the next free stack point, and the saved count in step with it.
 */
#include "game/base/DrillControl.h"

#include <algorithm>
#include <string>

#include "game/base/BaseHub.h"
#include "game/base/DrillUpgradePoint.h"
#include "game/base/ProducedRow.h"
#include "game/core/GameManager.h"
#include "game/core/PoolManager.h"
#include "game/services/Analytics.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/prefs/Prefs.h"
#include "platform/tween/Tween.h"

namespace game {

WY_COMPONENT_FIELDS(DrillControl, DRILLNAME, drillLevelPrefkey, producedItemCountPrefsKey, drillModel,
                    bantRenderer, upgradeCostList, debrisExtractionPoint, upgradePoint, upgradePointHolder,
                    drillLevel, defaultDepotCapacity, depotCapacityIncrease, maxDepotCapacity, depotCapacity,
                    rotatingDrill, rotateFrequency, defaultProduceTime, produceTimeDecrease,
                    currentProduceTime, minProduceTime, timeLeftToProduce, drillUpgradePointEnableLevel,
                    debrisStackPoints, generatedMaterials, generatedMaterialCount, sortCounter, isProducing,
                    _offsetX)

namespace {
PoolManager* Pools() {
    if (GameManager::instance && GameManager::instance->poolManager)
        return GameManager::instance->poolManager.get();
    wy::Log::ErrorOnce("DrillControl.noPools",
                       "DrillControl: no game manager with a pool manager; nothing is made");
    return nullptr;
}
}  // namespace

void DrillControl::Start() {
    Initialize();
}

void DrillControl::Initialize() {
    generatedMaterials = {};
    // Each loop adds another -45 degrees to where the last one ended (-45, -90, -135), so the
    // drill turns on without jumping back. rotateFrequency is the duration of one such step, so a
    // larger value turns it more slowly.
    if (rotatingDrill)
        wy::tween::LocalRotate(rotatingDrill.get(), wy::Vec3(0.f, -45.f, 0.f), rotateFrequency)
            .SetEase(wy::Ease::Linear)
            .SetRelative()
            .SetLoops(-1, wy::LoopType::Incremental);
    LoadDrill();
}

void DrillControl::LoadDrill() {
    drillLevelPrefkey = DRILLNAME + "_level";
    producedItemCountPrefsKey = DRILLNAME + "_produced";
    if (wy::Prefs::HasKey(drillLevelPrefkey)) {
        drillLevel = wy::Prefs::GetInt(drillLevelPrefkey);
    } else {
        drillLevel = 0;
        wy::Prefs::SetInt(drillLevelPrefkey, 0);
    }
    generatedMaterialCount = wy::Prefs::GetInt(producedItemCountPrefsKey);
    sortCounter = 0;
    PoolManager* pools = Pools();
    for (int i = 0; pools && i < generatedMaterialCount; ++i) {
        wy::GameObject* object = pools->GetBrickFromPool();
        if (wy::Transform* point = base::RowPoint(debrisStackPoints, i, "DrillControl " + DRILLNAME))
            object->transform()->SetPosition(point->position());
        auto* item = object->GetComponent<Collectible>();
        if (!item) continue;
        item->linkedDrill = this;
        // Restored bricks already lie on the pile, so they can be collected at once, unlike new
        // ones, which first have to land.
        item->EnableCollider();
        generatedMaterials.emplace_back(item);
        ++sortCounter;
    }
    depotCapacity = defaultDepotCapacity + drillLevel * depotCapacityIncrease;
    currentProduceTime = ProduceTimeAt(drillLevel);
    timeLeftToProduce = currentProduceTime;
    if (upgradePoint) upgradePoint->Initialize(this);
}

// With a default of 3, a decrease of 0.5 and a minimum of 1, level 2 gives 2, while level 5 works
// out at 0.5 and is raised to 1.
float DrillControl::ProduceTimeAt(int level) const {
    return std::max(defaultProduceTime - float(level) * produceTimeDecrease, minProduceTime);
}

void DrillControl::Update() {
    isProducing = int(generatedMaterials.size()) < depotCapacity;
    _offsetX += wy::Time::deltaTime();
    if (bantRenderer) bantRenderer->material()->SetTextureOffset(wy::Vec2(_offsetX * 0.6f, 0.f));
}

// A full pile freezes the countdown, which goes on from the same value once a brick is taken.
// After a brick the timer restarts at the full time, and any overshoot is dropped.
void DrillControl::LateUpdate() {
    if (!isProducing) return;
    if (timeLeftToProduce <= 0.f) return;
    timeLeftToProduce -= wy::Time::deltaTime();
    if (timeLeftToProduce < 0.f) {
        ExtractBrick();
        timeLeftToProduce = currentProduceTime;
    }
}

void DrillControl::ExtractBrick() {
    PoolManager* pools = Pools();
    if (!pools) return;
    wy::GameObject* object = pools->GetBrickFromPool();
    if (debrisExtractionPoint) {
        object->transform()->SetPosition(debrisExtractionPoint->position());
        object->transform()->SetRotation(debrisExtractionPoint->rotation());
    }
    // A pooled brick may have been used before, so its scale is set anew, like its place and
    // rotation.
    object->transform()->SetLocalScale(wy::Vec3(1.f));
    auto* item = object->GetComponent<Collectible>();
    if (!item) return;
    // Off during the half-second flight; the tween's callback turns it on when the brick lands.
    item->DisableCollider();
    item->linkedDrill = this;
    wy::Ref<Collectible> placed = item;
    if (wy::Transform* point = base::RowPoint(debrisStackPoints, sortCounter, "DrillControl " + DRILLNAME))
        wy::tween::Move(object, point->position(), 0.5f).OnComplete([placed] {
            if (placed) placed->EnableCollider();
        });
    // Counted and saved at launch, not on landing, so a flying brick already takes up room and is
    // on the pile after a restart.
    generatedMaterials.emplace_back(item);
    ++sortCounter;
    wy::Prefs::SetInt(producedItemCountPrefsKey, int(generatedMaterials.size()));
}

void DrillControl::RemoveFromList(Collectible* collectedCollectible) {
    base::RemoveFromRow(generatedMaterials, collectedCollectible, debrisStackPoints,
                        "DrillControl " + DRILLNAME);
    // Taken from the list again: if four bricks are left, the next one goes to point index 4, the
    // first free place.
    sortCounter = int(generatedMaterials.size());
    wy::Prefs::SetInt(producedItemCountPrefsKey, int(generatedMaterials.size()));
}

// The list is indexed by the level being left: with costs {100, 250}, level 0 pays 100, level 1
// pays 250 and level 2 gets -1.
int DrillControl::GetCurrentUpgradeCost() const {
    if (drillLevel < 0 || size_t(drillLevel) >= upgradeCostList.size()) return -1;
    return upgradeCostList[size_t(drillLevel)];
}

// Takes no payment and checks no limit; that is up to the caller. timeLeftToProduce is left alone,
// so a shorter time starts with the next countdown. With two costs, reaching level 2 hides the
// upgrade point.
void DrillControl::UpgradeBuilding() {
    ++drillLevel;
    wy::Prefs::SetInt(drillLevelPrefkey, drillLevel);
    currentProduceTime = ProduceTimeAt(drillLevel);
    depotCapacity = defaultDepotCapacity + drillLevel * depotCapacityIncrease;
    if (size_t(drillLevel) >= upgradeCostList.size() && upgradePoint)
        upgradePoint->gameObject()->SetActive(false);
    Analytics::SendDesignEvent("DrillUpgraded:" + DRILLNAME + ":" + "DrillLevel_" +
                               std::to_string(drillLevel));
}

// Switches the holder, not the point itself, so a point hidden by the last upgrade is not switched
// back on here.
void DrillControl::DrillLevelCheck() {
    if (upgradePointHolder)
        upgradePointHolder->SetActive(base::CurrentLevelIndex() >= drillUpgradePointEnableLevel);
}

}  // namespace game
