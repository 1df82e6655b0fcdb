#pragma once
#include <vector>

#include "game/demolition/BuildingPartedCollision.h"
#include "game/demolition/DemolishControl.h"
#include "game/vehicle/MovementState.h"
#include "platform/audio/AudioSource.h"
#include "platform/content/Reflection.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/tween/Tween.h"
#include "platform/ui/FloatingJoystick.h"
#include "platform/ui/UIText.h"

namespace game {

// Drives the vehicle from the floating joystick at a speed chosen by its building contact.
class VehicleMovement : public wy::Component {
public:
    wy::Ref<DemolishControl> demolishControl;
    wy::Ref<wy::FloatingJoystick> variableJoystick;
    float RunSpeed = 0.f;
    float FirstSpeed = 0.f;
    float BreakSpeed = 0.f;
    float rotSpeed = 0.f;
    float rotSpeedFirst = 0.f;
    wy::Vec3 direction{0.f};
    wy::Ref<wy::Rigidbody> rb;
    std::vector<wy::Ref<wy::GameObject>> wheels;
    wy::Ref<wy::AudioSource> EngineSound;
    bool IsMoving = false;
    bool HasSpeed = false;
    wy::Vec3 FirstCameraOffset{0.f};
    wy::Vec3 movement{0.f};
    wy::Ref<wy::NavMeshAgent> agent;
    MovementState movementState = MovementState::Free;
    wy::Ref<wy::UIText> upgradeNeededText;
    wy::Sequence upgradeNeededWarningSequence;
    bool sequenceReady = true;
    // The building being pressed while demolishing or stopped; the vehicle holds at its surface.
    wy::Ref<BuildingPartedCollision> pushedBuilding;
    float surfaceReach = 2.6f;  // from the vehicle's centre: the drum just inside, the cab outside

    void Start() override;
    void Update() override;

    void MovePlayer();
    // `st` is not used: the breaker's power against the building's difficulty decides.
    void SetMovementStateToBreak(BuildingPartedCollision* building, MovementState st);

private:
    void SequenceEnded();
    void LateEnableSequence();

    bool hasDriven_ = false;
    WY_RUNTIME_STATE(VehicleMovement, pushedBuilding)

    WY_COMPONENT(VehicleMovement, 0, demolishControl, variableJoystick, RunSpeed, FirstSpeed, BreakSpeed,
                 rotSpeed, rotSpeedFirst, direction, rb, wheels, EngineSound, IsMoving, HasSpeed,
                 FirstCameraOffset, movement, agent, movementState, upgradeNeededText, sequenceReady,
                 surfaceReach)
};

}  // namespace game
