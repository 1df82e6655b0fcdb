#pragma once
#include "platform/content/Reflection.h"
#include "platform/core/Math.h"
#include "platform/render/Ray.h"
#include "platform/scene/Component.h"

namespace wy {

// Looks along its transform's forward (+Z). Matrices follow OpenGL: camera space looks down -Z and
// clip depth runs -1..1. The screen is wy::Screen, in pixels from the bottom left.
class Camera : public Component {
public:
    float fieldOfView = 60.f;  // vertical, degrees
    float nearClipPlane = 0.3f;
    float farClipPlane = 1000.f;
    Color clearColor{0.53f, 0.75f, 0.92f, 1.f};
    bool orthographic = false;
    float orthographicSize = 5.f;  // half the view's height in world units

    // The live camera on an object tagged "MainCamera" in the running scene; null when there is none.
    static Camera* main();

    float aspect() const;  // the screen's width over its height
    Mat4 worldToCameraMatrix() const;
    Mat4 projectionMatrix() const;

    // Pixels x and y, and z the distance in front of the camera along its forward (negative: behind).
    Vec3 WorldToScreenPoint(const Vec3& world) const;
    // The point `screen.z` in front of the camera under the pixel (screen.x, screen.y).
    Vec3 ScreenToWorldPoint(const Vec3& screen) const;
    // From the near plane through the pixel.
    Ray ScreenPointToRay(const Vec2& screen) const;

    void OnEnable() override;
    void OnDisable() override;

    WY_COMPONENT(Camera, 0, fieldOfView, nearClipPlane, farClipPlane, clearColor, orthographic,
                 orthographicSize)
};

}  // namespace wy
