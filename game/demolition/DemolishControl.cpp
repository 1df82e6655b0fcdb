/*
 * Applies the saved upgrade level to the breaker and runs its effects during a demolition. Start
 * reads the level and passes it to UpgradeBreakingPower, which sets the mesh, strength and growth
 * speed. DemolishStarted and DemolishEnded then drive the brick breaker, the sparks and the colour
 * changer together.
 */
#include "game/demolition/DemolishControl.h"

#include <algorithm>
#include <string>

#include "game/core/GameManager.h"
#include "game/core/LevelManager.h"
#include "game/core/SavedValues.h"
#include "game/services/AdManager.h"
#include "game/services/Analytics.h"
#include "platform/core/Log.h"
#include "platform/prefs/Prefs.h"
#include "platform/render/MeshRenderer.h"
#include "platform/tween/Tween.h"

namespace game {

void DemolishControl::Start() {
    InitializeVehicle();
}

void DemolishControl::InitializeVehicle() {
    if (rotatingCylinder) {
        // Each loop adds another 45 degrees at constant speed, so the cylinder turns without a
        // jump; eight loops make a full turn.
        wy::tween::LocalRotate(rotatingCylinder.get(), wy::Vec3(-45.f, 0.f, 0.f), rotateFrequency)
            .SetRelative(true)
            .SetEase(wy::Ease::Linear)
            .SetLoops(-1, wy::LoopType::Incremental);
    }
    level = saved::ReadInt("UpgradeCenterLevel", 0, saved::kMaxUpgradeLevel);
    UpgradeBreakingPower(level);
}

void DemolishControl::UpgradeBreakingPower(int upgradeLevel) {
    if (cylinderMeshes.empty()) {
        wy::Log::ErrorOnce("DemolishControl.cylinderMeshes",
                           "DemolishControl on " + gameObject()->name + ": cylinderMeshes is empty");
    } else if (auto* renderer =
                   rotatingCylinder ? rotatingCylinder->GetComponent<wy::MeshRenderer>() : nullptr) {
        // A negative level from a damaged save shows the first mesh rather than reading before the list.
        const int index = std::clamp(upgradeLevel, 0, int(cylinderMeshes.size()) - 1);
        // Levels beyond the list keep the last mesh: with 3 meshes, level 5 shows index 2.
        renderer->mesh = cylinderMeshes[size_t(index)];
    }

    // Uses the level as given, not the mesh index, so power keeps rising after the meshes run out.
    // A base of 2 gives 2 at level 0 and 8 at level 3.
    demolishPower = baseDemolishPower * (upgradeLevel + 1);
    if (brickBreaker) {
        brickBreaker->breakerLevel = demolishPower;
        brickBreaker->growSpeed = float(demolishPower);
    }

    // While the flag is set, a call applies the level and clears the flag, without the particles,
    // the event or the ad that go with a later upgrade.
    if (firstTimeOpen) {
        firstTimeOpen = false;
        return;
    }

    if (upgradeParticle) upgradeParticle->Play();
    const auto* hub = GameManager::instance.get();
    const int levelIndex = hub && hub->levelManager ? hub->levelManager->currentLevelIndex : 0;
    Analytics::SendDesignEvent("VehicleUpgraded:" + std::to_string(levelIndex) + ":" + "VehicleLevel_" +
                               std::to_string(upgradeLevel));
    if (AdManager::instance) AdManager::instance->ShowInterstitialAd();
}

void DemolishControl::DemolishStarted(BuildingPartedCollision* interactedBuilding) {
    _interactedBuilding = interactedBuilding;
    _interactedBuildingTransform = interactedBuilding ? interactedBuilding->transform() : nullptr;
    // The breaker ignores a null building, while the sparks and the colour start regardless.
    if (brickBreaker) brickBreaker->SetInteractedBuilding(interactedBuilding);
    if (sparkParticle) sparkParticle->Play();
    if (colorChanger) colorChanger->breakingState = true;
}

void DemolishControl::DemolishEnded() {
    if (brickBreaker) brickBreaker->BuildingExited();
    if (sparkParticle) sparkParticle->Stop();
    if (colorChanger) colorChanger->breakingState = false;
}

}  // namespace game
