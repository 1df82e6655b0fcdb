#pragma once
#include "game/base/BuildArea.h"
#include "game/items/CollectibleType.h"
#include "game/items/ItemProducer.h"
#include "platform/content/Reflection.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/routine/Routine.h"
#include "platform/scene/Component.h"
#include "platform/scene/Transform.h"

namespace game {

// One unit of material as a pooled scene object, moved only by its scripted flights.
class Collectible : public wy::Component {
public:
    CollectibleType type = CollectibleType::Brick;

    void Awake() override;
    void Start() override;

    // Picked up from the world: rise above the stack point, then travel to it.
    void GoToStackPosition(wy::Transform* stackPosition);
    // Given by a collapsing building: rise 2 units, then travel to the stack point.
    void GoToStackPositionFromBuilding(wy::Transform* stackPosition);
    void GoToBuildPosition(BuildArea* buildArea);
    void GoToSpendPosition(wy::Transform* spendTransform, bool toStash, bool toUpgradePoint);
    void GoToStashPosition(wy::Transform* stashTransform);
    // Any receiver with a `spendTargetTransform` (the exchange area).
    template <class ExchangeArea>
    void GoToExchangePosition(ExchangeArea* exchangeArea) {
        GoToExchangeTarget(exchangeArea ? exchangeArea->spendTargetTransform.get() : nullptr);
    }
    void GoToExchangeTarget(wy::Transform* exchangeTarget);
    void GoToFactoryPurchasePosition(wy::Transform* spendTransform);

    void EnablePhysics();
    void DisableCollider();
    void EnableCollider();

    wy::Ref<wy::Collider> _collider;
    wy::Ref<wy::Rigidbody> _rigidBody;
    bool _collectProcess = false;
    bool _buildedProcess = false;
    wy::Ref<wy::Transform> _targetTransform;
    float moveDuration = 0.5f;
    float upDuration = 0.3f;
    float moveDurationOnCollect = 0.2f;
    float upDurationOnCollect = 0.3f;
    wy::Vec3 defaultScale{1.f};
    wy::Ref<BuildArea> targetBuildArea;
    wy::Ref<ItemProducer> linkedFactory;
    wy::Ref<ItemProducer> linkedDrill;
    // Set while the item lies on a level's ground, refused by a full stack; the level keeps it saved.
    wy::Ref<Level> looseOnLevel;

private:
    void OnCollected();
    void OnCollectedFromBuilding();
    void CacheComponents();

    wy::Routine GoUpOnCollect();
    wy::Routine GoTruck();
    wy::Routine GoUp(wy::Ref<wy::Transform> buildPos, bool fromBuilding, bool toStash, bool toUpgradePoint);
    wy::Routine GoTruckFromBuilding();
    wy::Routine GoUpForStash(wy::Ref<wy::Transform> stashPos);
    wy::Routine GoUpForExchange(wy::Ref<wy::Transform> exchangePos);
    wy::Routine GoUpForFactoryPurchase(wy::Ref<wy::Transform> factoryPurchasePos);
    wy::Routine GoBuildPos(wy::Ref<wy::Transform> buildPos);
    wy::Routine GoExchangePos(wy::Ref<wy::Transform> buildPos);
    wy::Routine GoUpgradeAreaPos(wy::Ref<wy::Transform> buildPos);
    wy::Routine GoStashPos(wy::Ref<wy::Transform> buildPos);
    // The travel to the stack shared by the pick-up and the building's brick.
    wy::Routine TravelToStack();
    // A landing at a receiver; the build area is told when `reportToBuildArea`.
    wy::Routine Land(wy::Ref<wy::Transform> buildPos, bool shrinkToQuarter, bool reportToBuildArea);
    // The rise before a receiver, doubling in size on the way up; then the phase `next` starts.
    enum class RisePath { Straight, Arc };
    enum class AfterRise { TruckFromBuilding, Stash, UpgradePoint, Build, Exchange };
    wy::Routine Rise(wy::Vec3 finalPos, RisePath path, AfterRise next, wy::Ref<wy::Transform> target);

    WY_COMPONENT(Collectible, 0, type, _collider, _rigidBody, _collectProcess, _buildedProcess,
                 _targetTransform, moveDuration, upDuration, moveDurationOnCollect, upDurationOnCollect,
                 defaultScale, targetBuildArea, linkedFactory, linkedDrill, looseOnLevel)
};

}  // namespace game
