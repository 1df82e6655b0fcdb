#pragma once
#include <optional>

#include "platform/content/Reflection.h"
#include "platform/core/Math.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIRect.h"

namespace wy {

// A thumb stick that appears where a finger goes down in its zone (its RectTransform, or its parent's
// rectangle without one) and no button takes the press. The base shows at that point and stays there; the
// handle follows the finger up to `radius` from it. Axes are the deflection over the radius, inside the
// unit circle, and fall to 0 on release.
class FloatingJoystick : public Component {
public:
    float radius = 150.f;       // canvas units
    Ref<RectTransform> base;    // moved to the press and shown only while held (a child object)
    Ref<RectTransform> handle;  // moved with the finger

    float Horizontal() const { return value_.x; }
    float Vertical() const { return value_.y; }
    Vec2 Direction() const { return value_; }
    bool visible() const { return held_; }
    bool held() const { return held_; }
    // Canvas units.
    Vec2 baseCanvasPosition() const { return basePoint_; }
    Vec2 handleOffset() const { return offset_; }
    float RadiusPixels() const;
    UIRect ZoneCanvasRect() const;

    // For the automation console: a screen point where a press starts the scene's front-most joystick with
    // room for a full deflection (the lower middle of the screen when the zone allows), and its radius in
    // pixels (0 without a joystick).
    static std::optional<Vec2> FingerAnchor(Scene& scene);
    static float RadiusPixels(Scene& scene);

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void OnDisable() override;

    WY_COMPONENT(FloatingJoystick, 0, radius, base, handle)

private:
    friend class UIEventSystem;
    void BeginDrag(Vec2 canvasPoint);
    void Drag(Vec2 canvasPoint);
    void EndDrag();
    void ShowBase();

    Vec2 basePoint_{0.f};
    Vec2 offset_{0.f};
    Vec2 value_{0.f};
    bool held_ = false;
};

}  // namespace wy
