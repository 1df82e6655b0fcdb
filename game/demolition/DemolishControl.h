#pragma once
#include <vector>

#include "game/demolition/BrickBreaker.h"
#include "game/demolition/BuildingPartedCollision.h"
#include "game/demolition/CylinderColorChanger.h"
#include "platform/content/Reflection.h"
#include "platform/core/Ref.h"
#include "platform/render/MeshName.h"
#include "platform/render/ParticleSystem.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"

namespace game {

// The vehicle's breaker: its power follows the upgrade centre's level; it spins the cylinder and starts
// and ends each demolition.
class DemolishControl : public wy::Component {
public:
    wy::Ref<BrickBreaker> brickBreaker;
    wy::Ref<CylinderColorChanger> cylinderColorChanger;
    int demolishPower = 0;
    int baseDemolishPower = 1;
    float rotateFrequency = 1.f;
    wy::Ref<wy::GameObject> rotatingCylinder;
    wy::Ref<wy::ParticleSystem> sparkParticle;
    wy::Ref<wy::ParticleSystem> upgradeParticle;
    wy::Ref<CylinderColorChanger> colorChanger;

private:
    wy::Ref<wy::Transform> _interactedBuildingTransform;
    wy::Ref<BuildingPartedCollision> _interactedBuilding;

public:
    std::vector<wy::MeshName> cylinderMeshes;
    int level = 0;
    bool firstTimeOpen = true;

    void Start() override;

    void InitializeVehicle();
    // The first call, made at start, is silent; every later one is announced.
    void UpgradeBreakingPower(int upgradeLevel);
    void DemolishStarted(BuildingPartedCollision* interactedBuilding);
    void DemolishEnded();

    WY_COMPONENT(DemolishControl, 0, brickBreaker, cylinderColorChanger, demolishPower, baseDemolishPower,
                 rotateFrequency, rotatingCylinder, sparkParticle, upgradeParticle, colorChanger,
                 _interactedBuildingTransform, _interactedBuilding, cylinderMeshes, level, firstTimeOpen)
};

}  // namespace game
