/*
 * Turns the object each frame to face along the line from the main camera through it, or leaves it
 * alone without a camera.
 */
#include "game/vehicle/LookAtCamera.h"

#include "platform/render/Camera.h"
#include "platform/scene/Transform.h"

namespace game {

void LookAtCamera::Update() {
    wy::Camera* camera = wy::Camera::main();
    if (!camera) return;
    const wy::Vec3 away = transform()->position() - camera->transform()->position();
    transform()->SetRotation(wy::math::LookRotation(away));
}

}  // namespace game
