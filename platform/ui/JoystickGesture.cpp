#include "platform/ui/JoystickGesture.h"

#include "platform/input/Input.h"
#include "platform/ui/FloatingJoystick.h"

namespace wy {
namespace {
// Used when the scene has no joystick to ask: the lower middle of a portrait screen.
constexpr float kFallbackRadiusPixels = 150.f;
Vec2 FallbackAnchor() {
    return {Screen::width * 0.5f, Screen::height * 0.25f};
}
}  // namespace

void JoystickGesture::Drag(float x, float y) {
    if (!held_) {
        anchor_ = FloatingJoystick::FingerAnchor(*scene_).value_or(FallbackAnchor());
        Input::InjectPointerDown(anchor_);
        held_ = true;
    }
    float radius = FloatingJoystick::RadiusPixels(*scene_);
    if (radius <= 0.f) radius = kFallbackRadiusPixels;
    Input::InjectPointerMove(anchor_ + Vec2(x, y) * radius);
}

void JoystickGesture::Release() {
    if (held_) Input::InjectPointerUp();
    held_ = false;
}

}  // namespace wy
