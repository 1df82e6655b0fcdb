/*
 * Moves an agent by the stick while the pointer is held and sets its speed to zero otherwise.
 */
#include "game/vehicle/NavmeshMovement.h"

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"

namespace game {

void NavmeshMovement::Start() {
    variableJoystick = scene()->FindObjectOfType<wy::FloatingJoystick>();
    if (!variableJoystick)
        wy::Log::Error("NavmeshMovement on " + gameObject()->name + ": no floating joystick in the scene");
    if (!agent) wy::Log::Error("NavmeshMovement on " + gameObject()->name + ": agent is not set");
}

void NavmeshMovement::Update() {
    if (!agent) return;
    if (wy::Input::PointerHeld())
        MovePlayer();
    else
        agent->speed = 0.f;
}

void NavmeshMovement::MovePlayer() {
    const float dt = wy::Time::deltaTime();
    const wy::Vec2 stick = variableJoystick ? variableJoystick->Direction() : wy::Vec2(0.f);
    movement = wy::Vec3(stick.x, 0.f, stick.y);
    // The step is scaled by frame time: a full push at runSpeed 30 over 0.02 s asks for 0.6 units.
    agent->Move(wy::Vec3(stick.x * dt * runSpeed, 0.f, stick.y * dt * runSpeed));
    // Set after the move, so the destination lies ahead of the new position by the stick's own
    // length, at most a short way.
    agent->SetDestination(agent->transform()->position() + movement);
}

}  // namespace game
