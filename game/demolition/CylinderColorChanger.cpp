/*
 * Moves the cylinder's colour a small share of the way to its goal each frame, with breakingState
 * choosing the goal. Without a mesh renderer at Start the material stays null and Update does
 * nothing.
 */
#include "game/demolition/CylinderColorChanger.h"

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/render/MeshRenderer.h"

namespace game {

void CylinderColorChanger::Start() {
    wy::MeshRenderer* renderer = cylinder ? cylinder->GetComponent<wy::MeshRenderer>() : nullptr;
    if (!renderer) {
        wy::Log::Error("CylinderColorChanger on " + gameObject()->name +
                       ": the cylinder has no mesh renderer");
        return;
    }
    renderer->material();  // its own copy, so the fade never touches a shared material
    cylinderMaterial = renderer->material.sharedPtr();
    defaultColor = cylinderMaterial->color();
}

void CylinderColorChanger::Update() {
    if (!cylinderMaterial) return;
    const float dt = wy::Time::deltaTime();
    const wy::Color goal = breakingState ? targetColor : defaultColor;
    // At 60 frames a second the share is about 0.0033 while breaking and 0.0083 on the way back;
    // the clamp keeps a very long frame from overshooting.
    const float t = wy::math::Clamp01(breakingState ? dt / 5.f : dt * 0.5f);
    cylinderMaterial->SetColor(wy::Color::Lerp(cylinderMaterial->color(), goal, t));
}

void CylinderColorChanger::ChangeColor(bool isBreaking) {
    breakingState = isBreaking;
}

}  // namespace game
