/*
 * Holds the state of the breaker's growing volume. DemolishControl supplies strength and speed,
 * and SetInteractedBuilding and BuildingExited mark the start and end of growth.
 */
#pragma once
#include "game/demolition/BuildingPartedCollision.h"
#include "platform/content/Reflection.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/scene/Component.h"
#include "platform/scene/Transform.h"

namespace game {

// The breaker's trigger volume: swells while pressing on a building and knocks loose every part it meets.
class BrickBreaker : public wy::Component {
public:
    // Scale units per second before the building's difficulty divides it.
    float growSpeed = 0.f;
    float buildingRelatedGrowSpeed = 0.f;
    bool canGrow = false;
    float _colliderDefaultRadius = 0.f;
    // Taken from parentToScale in Start; the scale it returns to whenever it is not growing.
    wy::Vec3 _colliderDefaultScale{1.f};
    float _currentRadius = 0.f;
    wy::Ref<BuildingPartedCollision> interactedBuilding;
    wy::Ref<wy::Transform> parentToScale;
    int interactedBuildingDifficulty = 0;
    // Has to be at least interactedBuildingDifficulty for a touched part to come loose.
    int breakerLevel = 0;

    void Start() override;
    void Update() override;
    void OnTriggerEnter(wy::Collider& other) override;

    void SetInteractedBuilding(BuildingPartedCollision* building);
    void BuildingExited();
    void UpgradeGrowSpeed(int level, int demolishPower);

    WY_COMPONENT(BrickBreaker, 0, growSpeed, buildingRelatedGrowSpeed, canGrow, _colliderDefaultRadius,
                 _colliderDefaultScale, _currentRadius, interactedBuilding, parentToScale,
                 interactedBuildingDifficulty, breakerLevel)
};

}  // namespace game
