/*
 * Grows parentToScale each frame while a building is held and puts it back to its starting scale
 * otherwise. SetInteractedBuilding and BuildingExited switch between the two, and parts that enter
 * the trigger are loosened through Bricks.
 */
#include "game/demolition/BrickBreaker.h"

#include "game/demolition/Bricks.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/scene/GameObject.h"

namespace game {

void BrickBreaker::Start() {
    if (parentToScale) _colliderDefaultScale = parentToScale->localScale();
    buildingRelatedGrowSpeed = growSpeed;
}

void BrickBreaker::Update() {
    if (!parentToScale) return;
    // Growth is linear and has no upper limit: a speed of 2 adds 2 to each axis per second.
    if (canGrow)
        parentToScale->SetLocalScale(parentToScale->localScale() +
                                     wy::Vec3(buildingRelatedGrowSpeed * wy::Time::deltaTime()));
    else
        parentToScale->SetLocalScale(_colliderDefaultScale);
}

void BrickBreaker::OnTriggerEnter(wy::Collider& other) {
    if (!other.gameObject()->CompareTag("Brick")) return;
    // The level is compared with the building set last, not with the part's own building.
    if (breakerLevel < interactedBuildingDifficulty) return;
    if (auto* part = other.GetComponent<Bricks>()) part->EnableBrickPhysics();
}

// The speed is worked out once per call: a growSpeed of 6 against difficulty 3 grows by 2 per
// second.
void BrickBreaker::SetInteractedBuilding(BuildingPartedCollision* building) {
    if (!building) return;
    interactedBuilding = building;
    interactedBuildingDifficulty = building->demolishDifficulty;
    canGrow = true;
    // Difficulty is raised to at least 1 at the building's start; never divide by less.
    buildingRelatedGrowSpeed = growSpeed / float(std::max(1, building->demolishDifficulty));
}

void BrickBreaker::BuildingExited() {
    canGrow = false;
    if (parentToScale) parentToScale->SetLocalScale(_colliderDefaultScale);
}

void BrickBreaker::UpgradeGrowSpeed(int, int demolishPower) {
    breakerLevel = demolishPower;
    growSpeed = float(demolishPower);
}

}  // namespace game
