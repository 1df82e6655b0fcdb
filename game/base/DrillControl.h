#pragma once
#include <string>
#include <vector>

#include "game/items/Collectible.h"
#include "game/items/ItemProducer.h"
#include "platform/content/Reflection.h"
#include "platform/core/Ref.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"

namespace game {

class DrillUpgradePoint;

// The base's drill: lays a brick on its pile every few seconds while the pile has room, so bricks never
// run out. Its level and the bricks on the pile survive restarts.
class DrillControl : public ItemProducer {
    WY_COMPONENT_BASE(ItemProducer)

public:
    std::string DRILLNAME;
    std::string drillLevelPrefkey;
    std::string producedItemCountPrefsKey;
    wy::Ref<wy::GameObject> drillModel;
    wy::Ref<wy::MeshRenderer> bantRenderer;
    std::vector<int> upgradeCostList;
    wy::Ref<wy::Transform> debrisExtractionPoint;
    wy::Ref<DrillUpgradePoint> upgradePoint;
    wy::Ref<wy::GameObject> upgradePointHolder;
    int drillLevel = 0;
    int defaultDepotCapacity = 0;
    int depotCapacityIncrease = 0;
    int maxDepotCapacity = 0;
    int depotCapacity = 0;
    wy::Ref<wy::GameObject> rotatingDrill;
    float rotateFrequency = 1.f;
    float defaultProduceTime = 0.f;
    float produceTimeDecrease = 0.f;
    float currentProduceTime = 0.f;
    float minProduceTime = 0.f;
    float timeLeftToProduce = 0.f;
    int drillUpgradePointEnableLevel = 0;
    std::vector<wy::Ref<wy::Transform>> debrisStackPoints;
    std::vector<wy::Ref<Collectible>> generatedMaterials;
    int generatedMaterialCount = 0;
    int sortCounter = 0;
    bool isProducing = false;

private:
    float _offsetX = 0.f;

public:
    void Start() override;
    void Update() override;
    void LateUpdate() override;

    void Initialize();
    void RemoveFromList(Collectible* collectedCollectible) override;
    // -1 when fully upgraded.
    int GetCurrentUpgradeCost() const;
    void UpgradeBuilding();
    void DrillLevelCheck();

    // The production time of a level: shorter by produceTimeDecrease a level, never below minProduceTime.
    float ProduceTimeAt(int level) const;

private:
    void LoadDrill();
    void ExtractBrick();

    WY_COMPONENT_DECLARE(DrillControl, 0)
};

}  // namespace game
