/*
 * Turns trigger contacts of the vehicle into three flows of rubble: loose bricks fill the wagon,
 * the pipe empties it into a building or bridge, and an exchange zone sells it. Contacts mostly
 * set flags and targets, while Update does the timed work by moving units out of the wagon at
 * fixed intervals. The wagon count lives in the mode changer, and the slots of StackMesh below
 * that count are the visible ones, so count and slot change together. Leaving an area, running
 * empty or being disabled goes through StopPouring, which ends a pour for buildings and bridges
 * alike.
 */
#include "game/modes/VehicleFunctions.h"

#include <algorithm>

#include "game/demolition/BrickBreaker.h"
#include "game/demolition/Bricks.h"
#include "game/demolition/BuildingPartedCollision.h"
#include "game/demolition/CylinderColorChanger.h"
#include "game/modes/BridgeHandler.h"
#include "game/modes/PipeAnimation.h"
#include "game/modes/SpawnObject.h"
#include "game/modes/TargetBuildingParted.h"
#include "game/modes/UpgradeArea.h"
#include "game/money/ExchangeZone.h"
#include "game/money/GameController.h"
#include "game/vehicle/CameraFollow.h"
#include "game/vehicle/VehicleMovement.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/scene/Scene.h"

namespace game {

WY_COMPONENT_FIELDS(VehicleFunctions, Mode, VehicleMovement, SparkParticle, WindParticle, DustParticle,
                    dustParticlePool, VehicleModeChanger, PipeApparat, PipeApparatAnim, pipeMeshRenderer,
                    PipeObjectsPool, PoolCounter, SpwawnTransform, SpawnTime, spawnTimeCounter,
                    IsSendingObjects, throwCountPerCall, BreakPower, BaseBreakPower, IsSendingBridge,
                    CylinderColorChanger, UpgradeArea, givenForExchange, closeCam, farCam, brickBreaker)

namespace {
// A brick counts as loose once it has a body that physics moves. One with no body, or with a
// kinematic body, is still part of its building.
bool IsLoose(const Bricks& brick) {
    return brick.brickRB && !brick.brickRB->isKinematic;
}
}  // namespace

void VehicleFunctions::Start() {
    // Built once and left paused with endless loops; SetAutoKill(false) keeps it reusable, so the
    // trigger handlers can Play and Pause it on each building contact.
    ShakeSelf = wy::tween::Sequence()
                    .Append(wy::tween::ShakePosition(this, 0.5f, 0.2f, 10, 90.f, false, true))
                    .SetLoops(-1)
                    .SetAutoKill(false)
                    .LinkTo(this)
                    .Pause();
    GameController = scene()->FindObjectOfType<game::GameController>();
    cameraFollow = scene()->FindObjectOfType<CameraFollow>();
    // Both camera offsets are overwritten here, so values set on the component before Start do not
    // survive.
    closeCam = wy::Vec3(0.f, 35.f, -35.f);
    farCam = wy::Vec3(0.f, 40.f, -40.f);
    // One timer per pool entry under the same index, where 0 means idle. TickDust indexes the pool
    // by this size, so the pool must not shrink after Start.
    dustBusy_.assign(dustParticlePool.size(), 0.f);
}

// Pouring and selling run on separate timers, so both can be active in the same frame and draw on
// the same wagon count.
void VehicleFunctions::Update() {
    game::VehicleModeChanger* changer = VehicleModeChanger.get();
    const float dt = wy::Time::deltaTime();
    // Runs before the changer check, so dust already playing is still hidden when no changer is
    // set.
    TickDust();
    if (!changer) return;

    if (IsSendingObjects) {
        spawnTimeCounter += dt;
        // With SpawnTime 0.1 and frames of 0.03 s, the counter reads 0.03, 0.06, 0.09, 0.12 and
        // pours on the fourth frame. It then restarts from 0, dropping the surplus, so a long
        // frame gives one pour and not several.
        if (spawnTimeCounter > SpawnTime) {
            if (IsSendingBridge) {
                // Only rubble the wagon carries reaches the bridge.
                if (BridgeHandler && changer->StackCounter() > 0) {
                    RemoveOneUnit();
                    SendObjectsToBridge();
                }
            } else if (TragetBuilding) {
                // Bounded by the wagon, so an empty wagon builds nothing, and by what the building still
                // takes, so no carried unit is thrown away on a finished part.
                const int n = std::min({throwCountPerCall, TragetBuilding->BrickNeeded,
                                        TragetBuilding->UnitsStillTaken(), changer->StackCounter()});
                // With 3 throws per call, BrickNeeded 5, 2 units still taken and 10 carried, n is
                // 2. A zero or negative n skips the loop.
                for (int i = 0; i < n; ++i) {
                    RemoveOneUnit();
                    SendObjectsToBuilding();
                }
            } else {
                StopPouring();  // the building went with its level
            }
            spawnTimeCounter = 0.f;
        }
    }

    if (changer->IsExchanging) {
        changer->ExchangeTimeCounter += dt;
        if (changer->ExchangeTimeCounter > changer->ExchangeTime) {
            // A batch size below 1 is raised to 1, which also keeps the modulo below from dividing
            // by zero.
            const int per = std::max(changer->ExchangePerMoloz, 1);
            // Less than a full batch is not sold. With batches of 5 and 12 units aboard, two
            // passes leave 7 and then 2; the third pass ends the exchange and keeps the 2. In this
            // class, OnTriggerEnter is what starts it again.
            if (changer->StackCounter() < per) {
                changer->IsExchanging = false;
                givenForExchange = 0;
            } else {
                for (int i = 0; i < per; ++i) {
                    changer->SetStackCounter(changer->StackCounter() - 1);
                    // The count has already dropped, so it now indexes the topmost filled slot.
                    // The batch check above keeps it from going below 0.
                    if (auto& slot = changer->StackMesh[size_t(changer->StackCounter())])
                        slot->SetEnabled(false);
                    ++givenForExchange;
                    // Pays once per completed batch: with batches of 5, on the 5th and 10th unit
                    // given.
                    if (givenForExchange % per == 0 && GameController && ExchangeZone)
                        GameController->ExchangingForMoney(*ExchangeZone);
                }
            }
            changer->ExchangeTimeCounter = 0.f;
        }
    }
}

// StopPouring leaves the building's IsBuilding flag alone, so it is lowered here first.
void VehicleFunctions::OnDisable() {
    // A mode object hidden mid-pour keeps nothing going for when it shows again elsewhere.
    if (TragetBuilding) TragetBuilding->IsBuilding = false;
    StopPouring();
}

// Filled slots are 0 to count - 1, so after the decrement the count names the slot to hide: 7
// units become 6 and slot 6 goes dark. An empty wagon stays at 0. The changer is not checked here;
// Update has done so.
void VehicleFunctions::RemoveOneUnit() {
    game::VehicleModeChanger* changer = VehicleModeChanger.get();
    changer->SetStackCounter(changer->StackCounter() - 1);
    if (changer->StackCounter() < 0) changer->SetStackCounter(0);
    const size_t slot = size_t(changer->StackCounter());
    if (slot < changer->StackMesh.size() && changer->StackMesh[slot])
        changer->StackMesh[slot]->SetEnabled(false);
}

// Uses the pool as a ring: with 3 lumps the order is 0, 1, 2, 0. An empty entry throws nothing but
// still advances the counter, so it cannot block the ring.
void VehicleFunctions::Throw(wy::Transform* target) {
    if (PipeObjectsPool.empty()) return;
    // PoolCounter is a public field, so it is checked against the pool size before it is used as
    // an index.
    if (PoolCounter < 0 || size_t(PoolCounter) >= PipeObjectsPool.size()) PoolCounter = 0;
    if (wy::GameObject* object = PipeObjectsPool[size_t(PoolCounter)].get()) {
        // A lump still in the air is taken back first, so its next flight starts clean.
        if (object->activeSelf()) object->SetActive(false);
        object->SetActive(true);
        // The lump is moved to the spawn point before ActivateObject hands it the target, so it
        // does not set off from where its last flight left it.
        if (SpwawnTransform) object->transform()->SetPosition(SpwawnTransform->position());
        if (auto* spawn = object->GetComponent<SpawnObject>()) spawn->ActivateObject(target);
    }
    if (++PoolCounter >= int(PipeObjectsPool.size())) PoolCounter = 0;
}

// Needs TragetBuilding to be set, which Update checks. The throw comes before SetPart, so the lump
// aims at the part that was current when its unit left the wagon.
void VehicleFunctions::SendObjectsToBuilding() {
    TargetBuildingParted* building = TragetBuilding.get();
    // Before its first part stands, a throw aims at the building itself rather than at nothing.
    Throw(building->currentpartToBeBuild ? building->currentpartToBeBuild.get() : building->transform());
    building->SetPart();
}

// Bridge counterpart of SendObjectsToBuilding, with the same order of throw first, then build.
// Update has checked BridgeHandler.
void VehicleFunctions::SendObjectsToBridge() {
    Throw(BridgeHandler->brickTargetTransform ? BridgeHandler->brickTargetTransform.get()
                                              : BridgeHandler->transform());
    BridgeHandler->BuildBridge();
}

// Switches on the effects alone; the caller sets the sending flags that make Update pour.
void VehicleFunctions::StartPipe() {
    if (PipeApparatAnim) PipeApparatAnim->SetEnabled(true);
    if (WindParticle) WindParticle->Play();
}

// The identity rotation undoes the LookAt with which the stay handlers aim the pipe.
void VehicleFunctions::ResetPipe() {
    if (pipeMeshRenderer) pipeMeshRenderer->SetBlendShapeWeight(0, 200.f);
    if (PipeApparat) PipeApparat->transform()->SetLocalRotation(wy::Quat(1.f, 0.f, 0.f, 0.f));
}

// Can be called repeatedly, and OnTriggerExit does so. The targets and the building's IsBuilding
// flag are left as they are; OnDisable, OnTriggerExit and StayInBuildingArea lower that flag
// themselves.
void VehicleFunctions::StopPouring() {
    IsSendingObjects = false;
    IsSendingBridge = false;
    if (PipeApparatAnim) PipeApparatAnim->SetEnabled(false);
    if (WindParticle) WindParticle->Stop();
    ResetPipe();
}

// Hands out the first effect whose object is not active, and starts its timer: a duration of 3 s
// gives 2 s. The caller must activate and play it. When all are in use it returns null and the
// catch goes without dust.
wy::ParticleSystem* VehicleFunctions::GetDustParticleFromPool() {
    for (size_t i = 0; i < dustParticlePool.size(); ++i) {
        wy::ParticleSystem* dust = dustParticlePool[i].get();
        if (!dust || dust->gameObject()->activeInHierarchy()) continue;
        // Busy for two thirds of its main duration.
        if (i < dustBusy_.size()) dustBusy_[i] = 2.f * dust->duration / 3.f;
        return dust;
    }
    return nullptr;
}

void VehicleFunctions::TickDust() {
    const float dt = wy::Time::deltaTime();
    for (size_t i = 0; i < dustBusy_.size(); ++i) {
        // Idle entries are skipped, so an effect is hidden once, when its time runs out. Hiding it
        // is also what makes it available to GetDustParticleFromPool again.
        if (dustBusy_[i] <= 0.f) continue;
        dustBusy_[i] -= dt;
        if (dustBusy_[i] <= 0.f && dustParticlePool[i]) dustParticlePool[i]->gameObject()->SetActive(false);
    }
}

// The old count is the index of the first free slot: with 4 units aboard, slot 4 lights up and the
// count becomes 5. The caller must have checked that the wagon has room. Raising the count last
// lets the full-wagon warning see the new value.
void VehicleFunctions::CatchBrick(wy::GameObject& brick) {
    game::VehicleModeChanger* changer = VehicleModeChanger.get();
    const int count = changer->StackCounter();
    brick.SetActive(false);
    wy::MeshRenderer* slot = changer->StackMesh[size_t(count)].get();
    if (wy::ParticleSystem* dust = GetDustParticleFromPool()) {
        if (slot) dust->transform()->SetPosition(slot->transform()->position());
        dust->gameObject()->SetActive(true);
        dust->Play();
    }
    if (slot) slot->SetEnabled(true);
    changer->SetStackCounter(count + 1);
}

void VehicleFunctions::OnTriggerEnter(wy::Collider& other) {
    game::VehicleModeChanger* changer = VehicleModeChanger.get();
    if (!changer) return;
    wy::GameObject* object = other.gameObject();

    // A part already knocked loose becomes rubble; a part still holding up its building stays there.
    if (auto* brick = other.GetComponent<Bricks>()) {
        // A full wagon leaves the brick lying where it is. The return below holds either way, so
        // the tag checks do not see bricks.
        if (IsLoose(*brick) && changer->StackCounter() < changer->capacity()) CatchBrick(*object);
        return;
    }
    if (object->CompareTag("Building")) {
        // These flags are static, so every VehicleFunctions instance shares them.
        insideOfBuilding = insideOfBreakable = true;
        if (Mode == VehicleModes::BreakMode) {
            if (auto* building = other.GetComponent<BuildingPartedCollision>()) {
                interactedBuilding = building;
                // The building takes the break power of the component that touched it, and the
                // changer's arms start reaching for it.
                building->collapsePower = BreakPower;
                changer->ReachRobotArms(*building);
            }
            if (SparkParticle) SparkParticle->Play();
            ShakeSelf.Play();
            changer->ShakeMoloz.Play();
            changer->IsBuildMode = false;
        }
        return;
    }
    if (object->CompareTag("Blocker")) {
        // A blocker counts as being inside but not as breakable, so insideOfBreakable stays
        // untouched.
        insideOfBuilding = true;
        return;
    }
    if (object->CompareTag("Finish") && Mode == VehicleModes::BuildMode) {
        // The target is kept even when the wagon is empty or the building complete; those cases
        // just do not start the pipe.
        TragetBuilding = other.gameObject()->GetComponentInParent<TargetBuildingParted>();
        if (TragetBuilding && changer->StackCounter() > 0 && !TragetBuilding->IsCompleted) {
            IsSendingObjects = true;
            StartPipe();
        }
        return;
    }
    if (object->CompareTag("Bridge") && Mode == VehicleModes::BuildMode) {
        BridgeHandler = other.gameObject()->GetComponentInParent<game::BridgeHandler>();
        if (BridgeHandler && changer->StackCounter() > 0 && !BridgeHandler->IsCompleted) {
            // A bridge pour needs both flags: IsSendingObjects runs the timer in Update, and
            // IsSendingBridge picks the bridge branch there.
            IsSendingBridge = true;
            IsSendingObjects = true;
            StartPipe();
        }
        return;
    }
    if (object->CompareTag("ExchangeArea")) {
        // The stack's sell square shares the tag; only a rubble exchange zone takes the wagon.
        if (auto* zone = other.GetComponent<game::ExchangeZone>()) {
            ExchangeZone = zone;
            changer->IsExchanging = true;
        }
    }
}

// Changes this component's Mode, not the changer's currentMode. The stay handlers call it
// repeatedly, and the comparison lets the arms be switched off just on the first call.
void VehicleFunctions::SwitchToBuildMode() {
    // Without mode buttons the vehicle's own switch takes the robot arms out of action as a button would.
    if (Mode != VehicleModes::BuildMode && VehicleModeChanger) VehicleModeChanger->DeactivateRobotArms();
    Mode = VehicleModes::BuildMode;
}

void VehicleFunctions::SwitchToBreakMode() {
    if (Mode != VehicleModes::BreakMode && VehicleModeChanger) VehicleModeChanger->RestoreRobotArms();
    Mode = VehicleModes::BreakMode;
}

// Settles the mode first, then ends or aims a running pour. OnTriggerStay has already checked the
// changer and pointed TragetBuilding at the volume stood in, which may have left it null.
void VehicleFunctions::StayInBuildingArea() {
    game::VehicleModeChanger* changer = VehicleModeChanger.get();
    if (!changer->switchEnabled()) {
        SwitchToBuildMode();
        // Switched on arrival: the pipe starts here, or it would wait for a second visit.
        if (!IsSendingObjects && TragetBuilding && changer->StackCounter() > 0 &&
            !TragetBuilding->IsCompleted) {
            IsSendingObjects = true;
            StartPipe();
        }
    } else if (Mode != VehicleModes::BuildMode) {
        if (TragetBuilding) TragetBuilding->IsBuilding = false;
        if (PipeApparatAnim) PipeApparatAnim->SetEnabled(false);
        ResetPipe();
        return;
    }
    if (!IsSendingObjects || !TragetBuilding) return;
    // Emptiness is tested before completion, and this branch also lifts a negative count to 0 and
    // hides the lowest slot.
    if (changer->StackCounter() <= 0) {
        IsSendingObjects = false;
        TragetBuilding->IsBuilding = false;
        changer->SetStackCounter(0);
        if (!changer->StackMesh.empty() && changer->StackMesh[0]) changer->StackMesh[0]->SetEnabled(false);
        StopPouring();
    } else if (TragetBuilding->IsCompleted) {
        wy::Log::Debug("Completed");
        TragetBuilding->IsBuilding = false;
        StopPouring();
    } else {
        TragetBuilding->IsBuilding = true;
        // Aimed anew on each call, because the vehicle moves while it pours.
        if (PipeApparat) PipeApparat->transform()->LookAt(TragetBuilding->transform()->position());
    }
}

void VehicleFunctions::StayInBridgeArea() {
    game::VehicleModeChanger* changer = VehicleModeChanger.get();
    if (!changer->switchEnabled()) {
        // Without mode buttons a bridge switches the vehicle as a building does, or it could never be built.
        SwitchToBuildMode();
        if (!IsSendingObjects && BridgeHandler && changer->StackCounter() > 0 &&
            !BridgeHandler->IsCompleted) {
            IsSendingBridge = true;
            IsSendingObjects = true;
            StartPipe();
        }
    }
    // Pouring continues just in build mode with a bridge known; the count and the bridge's
    // completion are then checked before aiming.
    if (Mode != VehicleModes::BuildMode || !IsSendingObjects || !BridgeHandler) return;
    if (changer->StackCounter() <= 0 || BridgeHandler->IsCompleted) {
        StopPouring();
    } else if (PipeApparat) {
        // The same choice of target as in SendObjectsToBridge, so the pipe points where the lumps
        // go.
        wy::Transform* target = BridgeHandler->brickTargetTransform
                                    ? BridgeHandler->brickTargetTransform.get()
                                    : BridgeHandler->transform();
        PipeApparat->transform()->LookAt(target->position());
    }
}

void VehicleFunctions::OnTriggerStay(wy::Collider& other) {
    if (!VehicleModeChanger) return;
    wy::GameObject* object = other.gameObject();
    if (object->CompareTag("Finish")) {
        // The building of the volume stood in, not one met earlier (single mode sets no target on entering).
        auto* building = other.gameObject()->GetComponentInParent<TargetBuildingParted>();
        if (building != TragetBuilding.get()) {
            // Passing from one building's volume into another ends the first pour, and
            // StayInBuildingArea may start a new one at once. A bridge pour is left running.
            if (IsSendingObjects && !IsSendingBridge) StopPouring();
            TragetBuilding = building;
        }
        StayInBuildingArea();
    } else if (object->CompareTag("Bridge")) {
        auto* bridge = other.gameObject()->GetComponentInParent<game::BridgeHandler>();
        if (bridge != BridgeHandler.get()) {
            if (IsSendingBridge) StopPouring();
            BridgeHandler = bridge;
        }
        StayInBridgeArea();
    } else if (object->CompareTag("Building")) {
        insideOfBuilding = insideOfBreakable = true;
        if (Mode == VehicleModes::BuildMode) {
            VehicleModeChanger->IsBuildMode = true;
        } else if (brickBreaker && brickBreaker->canGrow && BaseBreakPower > 0) {
            // The bought power swells the breaker faster; the upgrade centre still decides what it can break.
            const auto* building = other.GetComponent<BuildingPartedCollision>();
            // Difficulty is at least 1, so it can neither divide by zero nor speed up growth. With
            // growSpeed 2, BreakPower 3, BaseBreakPower 1 and difficulty 2 the result is 2 * 3 / 1
            // / 2 = 3. The float casts keep the ratios from being cut to whole numbers.
            const int difficulty = building ? std::max(1, building->demolishDifficulty) : 1;
            brickBreaker->buildingRelatedGrowSpeed =
                brickBreaker->growSpeed * float(BreakPower) / float(BaseBreakPower) / float(difficulty);
        }
    } else if (object->CompareTag("Blocker")) {
        insideOfBuilding = true;
    }
}

void VehicleFunctions::OnTriggerExit(wy::Collider& other) {
    game::VehicleModeChanger* changer = VehicleModeChanger.get();
    if (!changer) return;
    wy::GameObject* object = other.gameObject();
    if (object->CompareTag("Finish")) {
        if (!changer->switchEnabled()) SwitchToBreakMode();
        if (TragetBuilding) TragetBuilding->IsBuilding = false;
        // Every vehicle-function component stops, not only the one that left.
        auto all = changer->VehicleFunctions;
        for (auto& functions : all)
            if (functions) functions->StopPouring();
        StopPouring();
        return;
    }
    if (object->CompareTag("Bridge")) {
        if (!changer->switchEnabled()) SwitchToBreakMode();
        auto all = changer->VehicleFunctions;
        for (auto& functions : all)
            if (functions) functions->StopPouring();
        // Covers this component if it is not in the list; a second stop changes nothing. There is
        // no return, so leaving a bridge goes on to clear the inside flags below.
        StopPouring();
    } else if (object->CompareTag("ExchangeArea")) {
        if (other.GetComponent<game::ExchangeZone>()) {
            ExchangeZone.reset();
            changer->IsExchanging = false;
        }
        return;
    }
    if (object->CompareTag("Building") || object->CompareTag("Blocker") || object->CompareTag("Bridge")) {
        // The flags are plain booleans, not counts. If the vehicle leaves one volume while still
        // in another, the next OnTriggerStay for that other volume raises them again.
        insideOfBuilding = insideOfBreakable = false;
        if (object->CompareTag("Building") && Mode == VehicleModes::BreakMode) {
            // Undoes what entering in break mode started. The shakes are paused, not ended, so the
            // next contact can play them again.
            changer->PullBackRobotArms();
            if (SparkParticle) SparkParticle->Stop();
            ShakeSelf.Pause();
            changer->ShakeMoloz.Pause();
        }
    }
}

}  // namespace game
