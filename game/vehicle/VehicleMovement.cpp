/*
 * Drives the vehicle's navigation agent from the stick at a speed that depends on what it is
 * pushing against. Update reads the input, moves with the current RunSpeed and only then derives
 * the next one from movementState. SetMovementStateToBreak picks that state by comparing the
 * vehicle's power with the building's difficulty. When the power falls short it also plays a
 * warning, which SequenceEnded and LateEnableSequence arm again.
 */
#include "game/vehicle/VehicleMovement.h"

#include <glm/glm.hpp>

#include "game/core/GameManager.h"
#include "game/core/TutorialTracker.h"
#include "game/vehicle/BuildingSurface.h"
#include "game/vehicle/CameraFollow.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/prefs/Prefs.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"

namespace game {

namespace {

// The key CameraFollow spends when it shows the upgrade centre; it must match the string there.
const std::string kUpgradeIntroducedKey = "UpgradeIntroduced";

}  // namespace

void VehicleMovement::Start() {
    variableJoystick = scene()->FindObjectOfType<wy::FloatingJoystick>();
    rb = GetComponent<wy::Rigidbody>();
    EngineSound = GetComponent<wy::AudioSource>();
    if (!variableJoystick)
        wy::Log::Error("VehicleMovement on " + gameObject()->name + ": no floating joystick in the scene");

    // RunSpeed is overwritten every frame, so the configured value is kept here for the Free state
    // to return to.
    FirstSpeed = RunSpeed;
    rotSpeedFirst = rotSpeed;
    CameraFollow* camera = GameManager::instance && GameManager::instance->cameraFollow
                               ? GameManager::instance->cameraFollow.get()
                               : scene()->FindObjectOfType<CameraFollow>();
    if (camera) FirstCameraOffset = camera->Offset;
    movementState = MovementState::Free;

    if (upgradeNeededText) {
        // Built once and left paused. Auto-kill is off so that Restart can play the same sequence
        // for each later warning.
        upgradeNeededWarningSequence =
            wy::tween::Sequence()
                .Append(wy::tween::Scale(upgradeNeededText.get(), wy::Vec3(1.f), 0.2f))
                .AppendInterval(2.f)
                .Append(wy::tween::Scale(upgradeNeededText.get(), wy::Vec3(0.f), 0.2f))
                .OnComplete([this] { SequenceEnded(); })
                .LinkTo(this)
                .SetAutoKill(false)
                .Pause();
    } else {
        wy::Log::Error("VehicleMovement on " + gameObject()->name + ": upgradeNeededText is not set");
    }
}

void VehicleMovement::Update() {
    const float dt = wy::Time::deltaTime();
    const wy::Vec2 stick = variableJoystick ? variableJoystick->Direction() : wy::Vec2(0.f);
    direction = wy::Vec3(1, 0, 0) * stick.x + wy::Vec3(0, 0, 1) * stick.y;

    if (wy::Input::PointerHeld()) {
        IsMoving = true;
        const float length = glm::length(direction);
        if (length > 0.f) {
            HasSpeed = true;
            if (EngineSound) EngineSound->pitch = 1.f + 0.5f * length;
        }
        // At RunSpeed 5 and full deflection, 0.02 s turns the wheels by 2 degrees. In the Stop
        // state RunSpeed is 0 and they stand still.
        const float degrees = dt * 20.f * RunSpeed * glm::length(stick);
        for (const auto& wheel : wheels)
            if (wheel) wheel->transform()->Rotate(wy::Vec3(degrees, 0.f, 0.f));
    }

    bool decayPitch = true;
    if (wy::Input::PointerUp()) {
        IsMoving = false;
        HasSpeed = false;
    } else if (IsMoving) {
        decayPitch = false;
    }
    if (decayPitch && EngineSound) {
        if (EngineSound->pitch > 1.f)
            EngineSound->pitch -= 0.5f * dt;
        else
            EngineSound->pitch = 1.f;
    }

    // Moves with the speed chosen at the end of the previous frame; a state set since then takes
    // effect one frame later.
    MovePlayer();

    switch (movementState) {
        case MovementState::Stop:
            RunSpeed = 0.f;
            break;
        case MovementState::Free:
            RunSpeed = FirstSpeed;
            break;
        case MovementState::Demolish:
            RunSpeed = BreakSpeed;
            break;
    }
}

void VehicleMovement::MovePlayer() {
    if (!agent || !agent->isOnNavMesh()) return;
    if (wy::Input::PointerHeld()) {
        const float dt = wy::Time::deltaTime();
        // Only this local copy is trimmed at a wall; `direction` keeps the player's full push.
        wy::Vec2 stick = variableJoystick ? variableJoystick->Direction() : wy::Vec2(0.f);
        // No driving through walls: against a building the push into it stops at its surface.
        if (movementState != MovementState::Free && pushedBuilding && !pushedBuilding->IsBuildingCollapsed)
            stick = HoldAtSurface(*pushedBuilding, transform()->position(), stick, surfaceReach);
        movement = wy::Vec3(stick.x, 0.f, stick.y);
        agent->Move(wy::Vec3(stick.x * dt * RunSpeed, 0.f, stick.y * dt * RunSpeed));
        agent->SetDestination(transform()->position() + movement);
        // The flag keeps the tutorial call to one. A push wholly absorbed by a wall does not count
        // as driving.
        if (!hasDriven_ && glm::length(stick) > 0.f) {
            // The first drive of a run passes the tutorial's "drag to drive" hint.
            hasDriven_ = true;
            TutorialTracker::CompleteOn(*this);
        }
        // The heading comes from the full push but the rate from the trimmed stick, so pressing
        // straight into a wall within reach does not turn the vehicle.
        if (glm::length(direction) > 0.f) {
            const wy::Quat look = wy::math::LookRotation(direction);
            transform()->SetRotation(
                wy::math::Nlerp(transform()->rotation(), look, glm::length(stick) * rotSpeed * dt));
        }
    } else {
        agent->speed = 0.f;
        IsMoving = false;
        HasSpeed = false;
    }
}

void VehicleMovement::SetMovementStateToBreak(BuildingPartedCollision* building, MovementState) {
    // Without a building or a demolishControl there is nothing to compare, and the state stays as
    // it was.
    if (!building || !demolishControl) return;
    pushedBuilding = building;
    // Equal values are enough to break: power 3 against difficulty 3 demolishes, while 2 against 3
    // stops the vehicle.
    if (demolishControl->demolishPower < building->demolishDifficulty) {
        // Closed while a warning plays, so repeated calls against the same building do not keep
        // restarting it.
        if (sequenceReady) {
            upgradeNeededWarningSequence.Restart();
            sequenceReady = false;
        }
        movementState = MovementState::Stop;
    } else {
        movementState = MovementState::Demolish;
    }
}

void VehicleMovement::SequenceEnded() {
    // Until the upgrade centre has been introduced, the next warning waits 5 s, longer than the
    // camera's 3 s visit. Afterwards it is ready at once. The key stays unset while that place
    // shows nothing, so this branch can run more than once.
    if (!wy::Prefs::HasKey(kUpgradeIntroducedKey)) {
        Invoke(&VehicleMovement::LateEnableSequence, 5.f);
        if (GameManager::instance && GameManager::instance->cameraFollow)
            GameManager::instance->cameraFollow->SetTargetToUpgradeCenter();
        else
            wy::Log::ErrorOnce("VehicleMovement.camera",
                               "VehicleMovement: no camera on the game manager to show the upgrade centre");
    } else {
        sequenceReady = true;
    }
}

void VehicleMovement::LateEnableSequence() {
    sequenceReady = true;
}

}  // namespace game
