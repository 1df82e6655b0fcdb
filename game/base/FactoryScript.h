#pragma once
#include <string>
#include <vector>

#include "game/items/Collectible.h"
#include "game/items/CollectibleType.h"
#include "game/items/ItemProducer.h"
#include "platform/content/FieldTraits.h"
#include "platform/content/Reflection.h"
#include "platform/core/Ref.h"
#include "platform/render/BlendShapeRenderer.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/routine/Routine.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/ui/TextLabel.h"

namespace game {

class FactoryUpgradePoint;

// A base factory: takes one stashed brick every GiveFrequence seconds while its depot has room, shows it
// along the belts, and lays a collectible of its material on the next free output point. Its level,
// stash and depot survive restarts.
class FactoryScript : public ItemProducer {
    WY_COMPONENT_BASE(ItemProducer)

public:
    std::string FACTORYNAME;
    std::string factoryLevelPrefKey;
    std::string stashedItemCountPrefsKey;
    std::string producedItemCountPrefsKey;
    CollectibleType collectibleType = CollectibleType::Cement;
    std::vector<wy::Ref<wy::GameObject>> MaterialInputs;
    std::vector<wy::Ref<wy::GameObject>> MaterialOutputs;
    std::vector<wy::Ref<wy::GameObject>> Golds;
    std::vector<wy::Ref<wy::GameObject>> Grasses;
    std::vector<wy::Ref<wy::GameObject>> Cements;
    std::vector<wy::Ref<wy::GameObject>> Woods;
    wy::Ref<FactoryUpgradePoint> upgradePoint;
    wy::Ref<wy::GameObject> upgradePointHolder;
    std::vector<int> upgradeCostList;
    int factoryLevel = 0;
    int factoryUpgradePointEnableLevel = 0;
    wy::Ref<wy::MeshRenderer> bant1;
    wy::Ref<wy::MeshRenderer> bant2;
    wy::AssetName bant1Mat;
    wy::AssetName bant2Mat;
    wy::Ref<wy::ParticleSystem> receiveParticle;
    std::vector<wy::Ref<Collectible>> generatedMaterials;
    int MaterialGivenCounter = 0;
    int MaterialOutputCounter = 0;
    float GiveTimeCounter = 0.f;
    float GiveFrequence = 0.f;
    int buildingCapacity = 0;
    wy::Ref<wy::BlendShapeRenderer> factoryLit;
    wy::Ref<wy::TextLabel> stashText;
    bool IsProducting = false;
    float TransformTweenSpeed = 0.f;
    wy::Ref<wy::Transform> InputTransform;
    wy::Ref<wy::Transform> FirstTransform;
    wy::Ref<wy::Transform> OutputTransform;
    wy::Ref<wy::GameObject> GoldObject;
    wy::Ref<wy::GameObject> GrassObject;
    wy::Ref<wy::GameObject> CementObject;
    wy::Ref<wy::GameObject> WoodObject;
    wy::Ref<wy::GameObject> OutputObject;
    std::vector<wy::Ref<wy::Transform>> SortOutputTransforms;
    int SortCounter = 0;
    float produceSpeedIncrease = 0.f;
    int defaultDepotCapacity = 0;
    int depotCapacity = 0;
    int depotCapacityIncrease = 0;
    int maxDepotCapacity = 0;
    int defaultStashCapacity = 0;
    int stashCapacity = 0;
    int currentStashCount = 0;
    int stashCapacityIncrease = 0;

private:
    bool _openLitStarted = false;

public:
    int generatedMaterialCount = 0;

private:
    bool _factoryInitialized = false;
    float _offsetX = 0.f;

public:
    bool tile = false;

    void Update() override;
    void LateUpdate() override;

    // Called when the purchase animation ends.
    void Initialize();
    void FactoryLevelCheck();
    void ReceiveBrickOnStash();
    void OpenLit();
    void CLoseLit();
    void RemoveFromList(Collectible* collectedCollectible) override;
    // -1 when fully upgraded.
    int GetCurrentUpgradeCost() const;
    void UpgradeBuilding();
    void MaterialInput();
    void MaterialOutput();
    void UpdateStashText();
    void SaveStashCount();

    bool initialized() const { return _factoryInitialized; }
    // Bricks taken from the stash and not yet laid in the depot as products.
    int bricksOnBelts() const { return _bricksOnBelts; }

private:
    void LoadFactory();
    void CalculateCapacities();
    void PlaceProduct();
    void LateEndTiling();
    // The stash key counts the bricks on the belts too, so a close mid-belt loses none.
    void SaveStashKey();
    float LidWeight() const;
    void SetLidWeight(float weight);
    wy::Routine CloseLitRoutine();

    int _bricksOnBelts = 0;

    WY_COMPONENT_DECLARE(FactoryScript, 0)
};

}  // namespace game
