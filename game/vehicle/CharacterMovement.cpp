/*
 * Drives the bulldozer in physics steps and keeps its sound, lights and bounds in line with that.
 * Update reads the stick into `direction` and sets the engine's pitch, while FixedUpdate turns and
 * moves the body. Driving and reversing both go through MoveTo, which holds the box, and
 * AdvanceStage starts a routine that first opens the box forward and later closes it behind.
 */
#include "game/vehicle/CharacterMovement.h"

#include <algorithm>

#include <glm/glm.hpp>

#include "game/vehicle/CameraFollow.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"

namespace game {

void CharacterMovement::Start() {
    variableJoystick = scene()->FindObjectOfType<wy::FloatingJoystick>();
    rb = GetComponent<wy::Rigidbody>();
    EngineSound = GetComponent<wy::AudioSource>();
    if (!variableJoystick)
        wy::Log::Error("CharacterMovement on " + gameObject()->name + ": no floating joystick in the scene");
    // Kept for OpenNextStage, which puts the camera back to this offset after a stage has been
    // shown.
    if (auto* camera = scene()->FindObjectOfType<CameraFollow>()) FirstCameraOffset = camera->Offset;
}

void CharacterMovement::Update() {
    const float dt = wy::Time::deltaTime();
    const wy::Vec2 stick = variableJoystick ? variableJoystick->Direction() : wy::Vec2(0.f);
    direction = wy::Vec3(stick.x, 0.f, stick.y);

    if (wy::Input::PointerHeld()) {
        IsMoving = true;
        const float length = glm::length(direction);
        if (length > 0.f && EngineSound) EngineSound->pitch = 1.f + 0.5f * length;
    }
    // Pitch falls by 0.5 a second once the pointer is up, so a full push's 1.5 takes a second to
    // settle. A last step below 1 is set to 1 in the next frame.
    bool decayPitch = true;
    if (wy::Input::PointerUp())
        IsMoving = false;
    else if (IsMoving)
        decayPitch = false;
    if (decayPitch && EngineSound) {
        if (EngineSound->pitch > 1.f)
            EngineSound->pitch -= 0.5f * dt;
        else
            EngineSound->pitch = 1.f;
    }
    if (wy::Input::KeyUp(wy::Key::S)) OnBackPedalUp();
}

void CharacterMovement::FixedUpdate() {
    if (wy::Input::PointerHeld()) {
        const float dt = wy::Time::deltaTime();
        const wy::Vec2 stick = variableJoystick ? variableJoystick->Direction() : wy::Vec2(0.f);
        const wy::Vec3 v(stick.x, 0.f, stick.y);
        // At half deflection v has length 0.5 and is multiplied by 0.5 again, giving a quarter of
        // RunSpeed.
        const float length = glm::length(v);
        // Speed grows with the square of the deflection: a light touch creeps.
        const wy::Vec3 to = NextPosition() + v * RunSpeed * dt * length;
        // A centred stick gives no heading to look along, so the rotation is left as it is.
        if (glm::length(direction) > 0.f) {
            const wy::Quat from = rb ? rb->rotation() : transform()->rotation();
            const wy::Quat turned =
                wy::math::Nlerp(from, wy::math::LookRotation(direction), length * rotSpeed * dt);
            if (rb)
                rb->MoveRotation(turned);
            else
                transform()->SetRotation(turned);
        }
        MoveTo(to);
    }
    if (wy::Input::KeyHeld(wy::Key::S)) OnBackPedalDown();
}

// Driving and reversing can both run in one physics step; starting from the body's next position
// lets the second add to the first.
wy::Vec3 CharacterMovement::NextPosition() const {
    return rb ? rb->nextPosition() : transform()->position();
}

void CharacterMovement::MoveTo(wy::Vec3 p) {
    // The upper bound is applied first, so the lower one wins if the two ever cross. Height passes
    // through unchanged.
    p.x = std::max(std::min(p.x, MaxX), MinX);
    p.z = std::max(std::min(p.z, MaxZ), MinZ);
    if (rb)
        rb->MovePosition(p);
    else
        transform()->SetPosition(p);
}

void CharacterMovement::OnBackPedalDown() {
    // Reversing keeps to the box as driving does, so the gear is no way out of the yard.
    MoveTo(NextPosition() - transform()->forward() * (kReverseSpeed * wy::Time::deltaTime()));
    // This runs every step of a hold; without the latch the reversing clip would start again each
    // time.
    if (GoBack) return;
    SwitchGear(1);
    GoBack = true;
}

void CharacterMovement::OnBackPedalUp() {
    SwitchGear(0);
    GoBack = false;
}

// Sound and lights are handled apart: a missing clip does not keep the lights from changing.
void CharacterMovement::SwitchGear(size_t gear) {
    if (EngineSound) {
        EngineSound->pitch = 1.f;
        if (gear < EngineClip.size()) {
            EngineSound->clip = EngineClip[gear];
            EngineSound->Play();
        } else {
            wy::Log::ErrorOnce("CharacterMovement.EngineClip." + gameObject()->name,
                               "CharacterMovement on " + gameObject()->name + ": EngineClip has no clip " +
                                   std::to_string(gear));
        }
    }
    if (!LightRenderer) return;
    if (gear < LightMaterials.size())
        LightRenderer->SetSharedMaterial(LightMaterials[gear].sharedPtr());
    else
        wy::Log::ErrorOnce("CharacterMovement.LightMaterials." + gameObject()->name,
                           "CharacterMovement on " + gameObject()->name +
                               ": LightMaterials has no material " + std::to_string(gear));
}

void CharacterMovement::AdvanceStage() {
    StartRoutine(OpenNextStage());
}

wy::Routine CharacterMovement::OpenNextStage() {
    // The old front is kept by value because MaxZ changes at once: 20 opens to 60, and the next
    // stage to 180. BulldozerYard reads the new MaxZ right after AdvanceStage.
    const float m = MaxZ;
    MaxZ = 3.f * m;
    co_await wy::Seconds(4.f);
    if (auto* camera = scene()->FindObjectOfType<CameraFollow>()) camera->Offset = FirstCameraOffset;
    // MinZ waits for the crossing; raised earlier, it would make MoveTo pull the bulldozer forward
    // to the old front.
    co_await wy::Until([this, m] { return transform()->position().z >= m; });
    MinZ = m;
}

}  // namespace game
