/*
 * Runs a drag from press to release and finds a screen point where an injected press would reach
 * the joystick. BeginDrag fixes the base point, Drag measures from it, and EndDrag zeroes the
 * axes; positions in a drag are canvas units, while FingerAnchor and both RadiusPixels work in
 * pixels. ShowBase ties the base's visibility to held_, so held_ must be set before it is called.
 */
#include "platform/ui/FloatingJoystick.h"

#include <string>

#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/scene/Scene.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIEventSystem.h"

namespace wy {

float FloatingJoystick::RadiusPixels() const {
    return radius * Canvas::ScaleFactor();
}

UIRect FloatingJoystick::ZoneCanvasRect() const {
    if (auto* r = GetComponent<RectTransform>()) return r->CanvasRect();
    return RectTransform::ParentCanvasRect(*gameObject());
}

void FloatingJoystick::Awake() {
    scene()->Service<UIEventSystem>();
    // Written as a negated test so that NaN is reported as well.
    if (!(radius > 0.f))
        Log::Error("FloatingJoystick on \"" + transform()->Path() + "\": radius " + std::to_string(radius) +
                   " must be above 0; its axes stay at 0");
    if (RectTransform* b = base.get(); b && transform()->IsChildOf(b->transform())) {
        Log::Error(
            "FloatingJoystick on \"" + transform()->Path() +
            "\": its base must be a child object, not the joystick's own or an ancestor; it is not hidden");
    }
}

void FloatingJoystick::OnEnable() {
    ShowBase();
}

// The base may be assigned after the joystick woke (built in code).
void FloatingJoystick::Start() {
    ShowBase();
}

void FloatingJoystick::OnDisable() {
    // Otherwise the axes would keep their last deflection while the joystick is disabled.
    if (held_) EndDrag();
}

void FloatingJoystick::ShowBase() {
    RectTransform* b = base.get();
    // Deactivating a base that contains the joystick would switch off the joystick itself.
    if (!b || b->gameObject()->markedForDestroy() || transform()->IsChildOf(b->transform())) return;
    b->gameObject()->SetActive(held_);
}

void FloatingJoystick::BeginDrag(Vec2 canvasPoint) {
    held_ = true;
    basePoint_ = canvasPoint;
    offset_ = value_ = Vec2(0.f);
    ShowBase();
    if (RectTransform* b = base.get()) b->SetPivotCanvasPosition(basePoint_);
    if (RectTransform* h = handle.get()) h->SetPivotCanvasPosition(basePoint_);
}

void FloatingJoystick::Drag(Vec2 canvasPoint) {
    if (!held_) return;
    Vec2 d = canvasPoint - basePoint_;
    if (!(radius > 0.f)) {
        offset_ = value_ = Vec2(0.f);
        return;
    }
    float length = glm::length(d);
    // With radius 150, a drag of (120, 160) is 200 long and shrinks to (90, 120), giving axes of
    // (0.6, 0.8).
    if (length > radius) d *= radius / length;
    offset_ = d;
    value_ = d / radius;
    // Rounding can leave the clamped value a hair past the unit circle.
    if (float l = glm::length(value_); l > 1.f) value_ /= l;
    if (RectTransform* h = handle.get()) h->SetPivotCanvasPosition(basePoint_ + offset_);
}

void FloatingJoystick::EndDrag() {
    held_ = false;
    offset_ = value_ = Vec2(0.f);
    // basePoint_ survives the release, so the handle can go back to the centre of the base.
    if (RectTransform* h = handle.get()) h->SetPivotCanvasPosition(basePoint_);
    ShowBase();
}

float FloatingJoystick::RadiusPixels(Scene& scene) {
    FloatingJoystick* j = scene.Service<UIEventSystem>().FrontJoystick();
    return j ? j->RadiusPixels() : 0.f;
}

std::optional<Vec2> FloatingJoystick::FingerAnchor(Scene& scene) {
    UIEventSystem& ui = scene.Service<UIEventSystem>();
    UIRect zone;
    FloatingJoystick* j = ui.FrontJoystick(&zone);
    if (!j) return std::nullopt;
    Vec2 screen{float(Screen::width), float(Screen::height)};
    // Inside the zone and the screen, a radius in from their edges when there is room.
    Vec2 lo = glm::max(zone.min, Vec2(0.f)), hi = glm::min(zone.max(), screen);
    // The zone lies wholly off the screen or has no area, so no press can land in it.
    if (lo.x >= hi.x || lo.y >= hi.y) return std::nullopt;
    float r = j->RadiusPixels();
    Vec2 innerLo = lo + Vec2(r), innerHi = hi - Vec2(r);
    Vec2 mid = (lo + hi) * 0.5f;
    // A zone 200 pixels wide with a radius of 150 would give 150 to 50; both ends become the
    // middle, 100, and the clamp below gets an ordered range.
    if (innerLo.x > innerHi.x) innerLo.x = innerHi.x = mid.x;
    if (innerLo.y > innerHi.y) innerLo.y = innerHi.y = mid.y;
    // Keep the far edges out: the zone is half-open there.
    innerHi = glm::max(innerLo, innerHi - Vec2(0.5f));

    Vec2 preferred = glm::clamp(Vec2(screen.x * 0.5f, screen.y * 0.25f), innerLo, innerHi);
    // The hit test must name this very joystick; a point taken by a button or another joystick
    // does not count.
    if (ui.HitTest(preferred).joystick == j) return preferred;
    // Buttons cover that point: take the free grid point nearest to it.
    constexpr int kSteps = 16;
    std::optional<Vec2> best;
    for (int iy = 0; iy <= kSteps; ++iy) {
        for (int ix = 0; ix <= kSteps; ++ix) {
            Vec2 p = innerLo + (innerHi - innerLo) * Vec2(float(ix), float(iy)) / float(kSteps);
            // Comparing distances first saves hit tests on points that could not win. On a tie the
            // point found first stays.
            if (best && glm::distance(p, preferred) >= glm::distance(*best, preferred)) continue;
            if (ui.HitTest(p).joystick == j) best = p;
        }
    }
    // Empty when no grid point reaches the joystick.
    return best;
}

}  // namespace wy
