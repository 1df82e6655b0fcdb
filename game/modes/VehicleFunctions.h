#pragma once
#include <vector>

#include "game/modes/VehicleModeChanger.h"
#include "platform/content/Reflection.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/render/BlendShapeRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"
#include "platform/tween/Tween.h"

namespace game {

class BridgeHandler;
class BrickBreaker;
class BuildingPartedCollision;
class CameraFollow;
class CylinderColorChanger;
class ExchangeZone;
class GameController;
class PipeAnimation;
class TargetBuildingParted;
class UpgradeArea;
class VehicleMovement;

// The break/build vehicle's contact rules: loose bricks touched become rubble in the wagon; in build
// mode the pipe pours the wagon into part-built buildings and bridges; rubble sells at exchange zones.
class VehicleFunctions : public wy::Component {
public:
    VehicleModes Mode = VehicleModes::BreakMode;
    wy::Ref<game::VehicleMovement> VehicleMovement;
    wy::Ref<wy::ParticleSystem> SparkParticle;
    wy::Ref<wy::ParticleSystem> WindParticle;
    wy::Ref<wy::ParticleSystem> DustParticle;
    std::vector<wy::Ref<wy::ParticleSystem>> dustParticlePool;
    wy::Sequence ShakeSelf;
    wy::Ref<game::VehicleModeChanger> VehicleModeChanger;
    wy::Ref<wy::GameObject> PipeApparat;
    wy::Ref<PipeAnimation> PipeApparatAnim;
    wy::Ref<wy::BlendShapeRenderer> pipeMeshRenderer;
    std::vector<wy::Ref<wy::GameObject>> PipeObjectsPool;
    int PoolCounter = 0;
    wy::Ref<wy::Transform> SpwawnTransform;
    float SpawnTime = 0.1f;
    float spawnTimeCounter = 0.f;
    bool IsSendingObjects = false;
    wy::Ref<TargetBuildingParted> TragetBuilding;
    wy::Ref<BuildingPartedCollision> interactedBuilding;
    static inline bool insideOfBuilding = false;
    static inline bool insideOfBreakable = false;
    int throwCountPerCall = 1;
    wy::Ref<game::GameController> GameController;
    int BreakPower = 1;
    int BaseBreakPower = 1;
    bool IsSendingBridge = false;
    wy::Ref<game::BridgeHandler> BridgeHandler;
    wy::Ref<game::CylinderColorChanger> CylinderColorChanger;
    wy::Ref<game::UpgradeArea> UpgradeArea;
    int givenForExchange = 0;
    wy::Ref<CameraFollow> cameraFollow;
    wy::Ref<game::ExchangeZone> ExchangeZone;
    wy::Vec3 closeCam{0.f, 35.f, -35.f};
    wy::Vec3 farCam{0.f, 40.f, -40.f};
    wy::Ref<BrickBreaker> brickBreaker;

    void Start() override;
    void Update() override;
    void OnDisable() override;
    void OnTriggerEnter(wy::Collider& other) override;
    void OnTriggerStay(wy::Collider& other) override;
    void OnTriggerExit(wy::Collider& other) override;

    // Stops the pipe: pouring and bridge flags cleared, animation, wind and pipe back at rest.
    void StopPouring();

private:
    void SendObjectsToBuilding();
    void SendObjectsToBridge();
    void Throw(wy::Transform* target);
    void RemoveOneUnit();
    void CatchBrick(wy::GameObject& brick);
    void StartPipe();
    void ResetPipe();
    wy::ParticleSystem* GetDustParticleFromPool();
    void TickDust();
    void SwitchToBuildMode();  // the single-mode switches
    void SwitchToBreakMode();
    void StayInBuildingArea();
    void StayInBridgeArea();

    // Seconds left before each dust effect of the pool is hidden; counted here, not in routines, so
    // catching a brick allocates nothing.
    std::vector<float> dustBusy_;

    WY_RUNTIME_STATE(VehicleFunctions, TragetBuilding, interactedBuilding, BridgeHandler, ExchangeZone,
                     GameController, cameraFollow)

    WY_COMPONENT_DECLARE(VehicleFunctions, 0)
};

}  // namespace game
