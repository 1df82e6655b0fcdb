/*
 * Converts between world points and screen pixels, rebuilding the view and projection matrices
 * from the transform and fields on each call. WorldToScreenPoint applies both matrices,
 * ScreenPointToRay inverts their product, and ScreenToWorldPoint walks along that ray.
 */
#include "platform/render/Camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/input/Input.h"
#include "platform/render/RenderWorld.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"

namespace wy {

Camera* Camera::main() {
    Scene* scene = Scene::Current();
    RenderWorld* world = scene ? scene->FindService<RenderWorld>() : nullptr;
    return world ? world->mainCamera() : nullptr;
}

float Camera::aspect() const {
    return Screen::height > 0 ? float(Screen::width) / float(Screen::height) : 1.f;
}

Mat4 Camera::worldToCameraMatrix() const {
    Transform* t = transform();
    Mat4 cameraToWorld = glm::translate(Mat4(1.f), t->position()) * glm::mat4_cast(t->rotation());
    // The transform looks along +Z and camera space along -Z, so Z is flipped last: a point 5 in
    // front ends at z -5. The object's scale is left out and can't stretch the view.
    return glm::scale(Mat4(1.f), Vec3(1.f, 1.f, -1.f)) * glm::inverse(cameraToWorld);
}

Mat4 Camera::projectionMatrix() const {
    float a = aspect();
    if (orthographic)
        return glm::ortho(-orthographicSize * a, orthographicSize * a, -orthographicSize, orthographicSize,
                          nearClipPlane, farClipPlane);
    return glm::perspective(glm::radians(fieldOfView), a, nearClipPlane, farClipPlane);
}

Vec3 Camera::WorldToScreenPoint(const Vec3& world) const {
    Vec4 clip = projectionMatrix() * worldToCameraMatrix() * Vec4(world, 1.f);
    // In perspective, w is 0 for a point level with the camera; it is placed mid-screen instead of
    // dividing by zero.
    Vec3 ndc = std::abs(clip.w) > 1e-12f ? Vec3(clip) / clip.w : Vec3(0.f);
    float depth = glm::dot(world - transform()->position(), transform()->forward());
    return {(ndc.x + 1.f) * 0.5f * float(Screen::width), (ndc.y + 1.f) * 0.5f * float(Screen::height), depth};
}

Ray Camera::ScreenPointToRay(const Vec2& screen) const {
    Mat4 inverse = glm::inverse(projectionMatrix() * worldToCameraMatrix());
    // On a screen 800 wide, x 200 becomes -0.5.
    Vec2 ndc(2.f * screen.x / float(Screen::width) - 1.f, 2.f * screen.y / float(Screen::height) - 1.f);
    Vec4 nearPoint = inverse * Vec4(ndc, -1.f, 1.f);
    Vec4 farPoint = inverse * Vec4(ndc, 1.f, 1.f);
    Vec3 from = Vec3(nearPoint) / nearPoint.w;
    Vec3 to = Vec3(farPoint) / farPoint.w;
    return {from, glm::normalize(to - from)};
}

Vec3 Camera::ScreenToWorldPoint(const Vec3& screen) const {
    Ray ray = ScreenPointToRay(Vec2(screen));
    Vec3 forward = transform()->forward();
    float along = glm::dot(ray.direction, forward);
    float start = glm::dot(ray.origin - transform()->position(), forward);
    // The ray starts at the near plane and may slant away from forward. For depth 10, a start at
    // 0.3 and a forward part of 0.5, it must run (10 - 0.3) / 0.5 = 19.4.
    return ray.GetPoint((screen.z - start) / along);
}

void Camera::OnEnable() {
    RenderWorld::Join(this);
}
void Camera::OnDisable() {
    RenderWorld::Leave(this);
}

}  // namespace wy
