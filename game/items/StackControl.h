#pragma once
#include <functional>
#include <string>
#include <vector>

#include "game/base/BaseBuildArea.h"
#include "game/base/BuildArea.h"
#include "game/base/DrillUpgradePoint.h"
#include "game/base/ExchangeArea.h"
#include "game/base/FactoryUpgradePoint.h"
#include "game/base/StashArea.h"
#include "game/base/UpgradeCenterUpgradePoint.h"
#include "game/items/Collectible.h"
#include "game/items/CollectibleType.h"
#include "game/items/MaterialTable.h"
#include "platform/content/Reflection.h"
#include "platform/core/Ref.h"
#include "platform/scene/Component.h"
#include "platform/scene/Transform.h"
#include "platform/ui/UIText.h"

namespace game {

class CameraFollow;

// The vehicle's carried stack: the items on it in order of arrival, the five material counts (saved at
// every change), the capacity and the inventory counters; it collects items and pays them out.
class StackControl : public wy::Component {
public:
    wy::Ref<wy::Transform> stackParent;
    wy::Ref<wy::Transform> spentParent;
    wy::Ref<wy::UIText> goldText;
    wy::Ref<wy::UIText> brickText;
    wy::Ref<wy::UIText> cementText;
    wy::Ref<wy::UIText> grassText;
    wy::Ref<wy::UIText> woodText;
    std::vector<wy::Ref<wy::Transform>> stackPoints;
    std::vector<wy::Ref<Collectible>> collectedItems;

private:
    int brickCount = 0;
    int cementCount = 0;
    int goldCount = 0;
    int grassCount = 0;
    int woodCount = 0;
    int _currentStackIndex = 0;

public:
    wy::Ref<BuildArea> interactedBuildArea;
    wy::Ref<BaseBuildArea> interactedBaseBuildArea;
    wy::Ref<FactoryUpgradePoint> interactedFactoryUpgradePoint;
    wy::Ref<DrillUpgradePoint> interactedDrillUpgradePoint;
    wy::Ref<UpgradeCenterUpgradePoint> interactedUpgradeCenterUpgradePoint;
    wy::Ref<ExchangeArea> interactedExchangeArea;
    wy::Ref<StashArea> interactedStashArea;
    wy::Ref<wy::Transform> spendingTarget;
    wy::Ref<wy::Transform> goldSpawnPoint;
    int defaultStackCapacity = 0;
    int stackCapacityIncrease = 0;
    int currentStackCapacity = 0;
    bool spendingPhase = false;

    // Saved keys of the counts and of the level that sets the capacity.
    static inline const std::string kBrickCountKey = "PlayerBrickCount";
    static inline const std::string kCementCountKey = "PlayerCementCount";
    static inline const std::string kGoldCountKey = "PlayerGoldCount";
    static inline const std::string kGrassCountKey = "PlayerGrassCount";
    static inline const std::string kWoodCountKey = "PlayerWoodCount";
    static inline const std::string kUpgradeCenterLevelKey = "UpgradeCenterLevel";

    // Each setter stores the count and saves it at once; the counters are refreshed separately.
    int BrickCount() const { return brickCount; }
    void SetBrickCount(int value);
    int CementCount() const { return cementCount; }
    void SetCementCount(int value);
    int GoldCount() const { return goldCount; }
    void SetGoldCount(int value);
    int GrassCount() const { return grassCount; }
    void SetGrassCount(int value);
    int WoodCount() const { return woodCount; }
    void SetWoodCount(int value);
    int CurrentStackIndex() const { return _currentStackIndex; }

    void Update() override;

    void Initialize();
    // An item picked up from the world; dropped as a physical body when the stack is full.
    void CollectObject(Collectible* collectible);
    // A brick handed out by a collapsing building; left where it is when the stack is full.
    void CollectFromBuilding(Collectible* collectible);
    void UpgradeStack(int level);
    void UpdateInventoryTexts();
    wy::Transform* GetCurrentStackTransform() const;

    // One step at the build area last entered: one item of each material it still needs.
    void SpendingMaterial();

    // The base economy's receivers, each the one of its kind entered last.
    void SpendGold();
    void SpendGoldDrillUpgrade();
    void SpendGoldBaseBuildArea();
    void SpendGoldUpgrade();
    void StashBrick();
    void SpendCollectableOnExchange();
    void StashingEnded();
    // Kept for buttons and scripts; nothing in the game calls them.
    void SpendingGoldForFactoryPurchase();
    void SpendingGoldForFactoryUpgrade();
    void SpendingGoldForDrillUpgrade();
    void SpendingGoldForUpgradeCenterUpgrade();
    void StashingBrick();

    // The shared steps of the base economy's receivers; each receiver's own operation names its target.
    // One gold to a receiver; `introduceSellArea` runs the camera's sell-area introduction when broke.
    void PayGold(wy::Transform* target, const std::function<void()>& receiveGold, bool introduceSellArea);
    // The topmost carried brick to a stash whose `hasRoom` answers true.
    void StashOneBrick(const std::function<bool()>& hasRoom, const std::function<void()>& receiveBrick,
                       wy::Transform* stashTransform);
    // The topmost carried item, of any kind, sold to a receiver.
    void ExchangeTopItem(const std::function<void()>& receiveCollectible, wy::Transform* exchangeTarget);

private:
    void LoadMaterials();
    void CalculateLastIndex();
    // Each carried material's count equals the number of its items on the stack.
    bool CountsMatchCarriedItems() const;
    void SortStack(int index);
    void SpendBrick();
    void SpendCement();
    void SpendGrass();
    void SpendWood();
    void SpendMaterial(CollectibleType kind);

    // Each material's count, saved key, counter and the camera's introduction of where it comes from.
    struct MaterialFields {
        int StackControl::*count;
        const std::string* countKey;
        wy::Ref<wy::UIText> StackControl::*label;
        void (CameraFollow::*introduceSource)();
    };
    static const MaterialTable<MaterialFields> kMaterials;
    // The items that ride the stack, in the order it is rebuilt; the order a build area is paid in.
    static constexpr CollectibleType kCarriedMaterials[] = {CollectibleType::Brick, CollectibleType::Cement,
                                                            CollectibleType::Grass, CollectibleType::Wood};
    static constexpr CollectibleType kSpendOrder[] = {CollectibleType::Brick, CollectibleType::Grass,
                                                      CollectibleType::Cement, CollectibleType::Wood};

    int Count(CollectibleType kind) const;
    void SetCount(CollectibleType kind, int value);
    // The stack point of a place, or null (logged once) when the scene has too few.
    wy::Transform* StackPoint(int index) const;
    // Index of the topmost carried item of a kind, or -1.
    int TopmostOf(CollectibleType kind) const;
    // Takes the carried item at `index` off the stack and under the spent parent.
    Collectible* TakeFromStack(int index);

    WY_COMPONENT(StackControl, 0, stackParent, spentParent, goldText, brickText, cementText, grassText,
                 woodText, stackPoints, collectedItems, brickCount, cementCount, goldCount, grassCount,
                 woodCount, _currentStackIndex, interactedBuildArea, interactedBaseBuildArea,
                 interactedFactoryUpgradePoint, interactedDrillUpgradePoint,
                 interactedUpgradeCenterUpgradePoint, interactedExchangeArea, interactedStashArea,
                 spendingTarget, goldSpawnPoint, defaultStackCapacity, stackCapacityIncrease,
                 currentStackCapacity, spendingPhase)
};

}  // namespace game
