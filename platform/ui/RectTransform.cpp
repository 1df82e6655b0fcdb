/*
 * Computes UI rectangles in two stages. The layout stage recurses up to the canvas and places each
 * element in its parent's unscaled rectangle; CanvasRect then applies the local scales from the
 * element upwards. Pivot positions belong to the layout stage, which is why scaling can use them
 * as fixed points.
 */
#include "platform/ui/RectTransform.h"

#include "platform/scene/GameObject.h"
#include "platform/ui/Canvas.h"

namespace wy {

Vec2 RectTransform::AnchorPivotPoint(const UIRect& parent) const {
    Vec2 lo = parent.min + parent.size * anchorMin;
    Vec2 hi = parent.min + parent.size * anchorMax;
    // Anchors 0.2 and 0.8 across a parent 1000 wide from 0 give 200 and 800; a pivot of 0.5 lands
    // on 500.
    return lo + (hi - lo) * pivot;
}

UIRect RectTransform::RectIn(const UIRect& parent) const {
    Vec2 span = parent.size * (anchorMax - anchorMin);
    // sizeDelta adds to the anchored span: 600 with -100 makes 500. When the anchors coincide the
    // span is 0 and sizeDelta is the whole size.
    Vec2 size = span + sizeDelta;
    Vec2 pivotPoint = AnchorPivotPoint(parent) + anchoredPosition;
    return {pivotPoint - size * pivot, size};
}

namespace {

// The nearest RectTransform strictly above, stopping at a canvas.
const RectTransform* RectAbove(const GameObject& object, bool& reachedCanvas) {
    reachedCanvas = false;
    for (const Transform* t = object.transform()->parent(); t; t = t->parent()) {
        const GameObject& above = *t->gameObject();
        if (above.GetComponent<Canvas>()) {
            reachedCanvas = true;
            return nullptr;
        }
        // Ancestors without a RectTransform are passed over, so they affect neither layout nor
        // scale.
        if (auto* r = above.GetComponent<RectTransform>()) return r;
    }
    return nullptr;
}

}  // namespace

UIRect RectTransform::ParentCanvasRect(const GameObject& object) {
    bool canvas = false;
    const RectTransform* r = RectAbove(object, canvas);
    return r ? r->CanvasRect() : Canvas::Rect();
}

UIRect RectTransform::ParentLayoutRect(const GameObject& object) {
    bool canvas = false;
    const RectTransform* r = RectAbove(object, canvas);
    return r ? r->LayoutRect() : Canvas::Rect();
}

UIRect RectTransform::LayoutRect() const {
    // A canvas always covers the screen, whatever its own fields say.
    if (GetComponent<Canvas>()) return Canvas::Rect();
    return RectIn(ParentLayoutRect(*gameObject()));
}

UIRect RectTransform::CanvasRect() const {
    UIRect rect = LayoutRect();
    if (GetComponent<Canvas>()) return rect;
    Vec2 lo = rect.min, hi = rect.max();
    // Each element, this one first, scales everything below it about its own laid-out pivot.
    for (const RectTransform* r = this; r;) {
        const Vec3& s3 = r->transform()->localScale();
        Vec2 scale(s3.x, s3.y);
        if (scale != Vec2(1.f)) {
            Vec2 pivotPoint = r->PivotCanvasPosition();
            // Scale 0.5 about a pivot at 100 turns the edges 60 and 140 into 80 and 120.
            lo = pivotPoint + (lo - pivotPoint) * scale;
            hi = pivotPoint + (hi - pivotPoint) * scale;
        }
        bool canvas = false;
        r = RectAbove(*r->gameObject(), canvas);
    }
    // A negative scale swaps the corners; sorting them keeps the size from going negative.
    Vec2 min = glm::min(lo, hi);
    return {min, glm::max(lo, hi) - min};
}

Vec2 RectTransform::CanvasScale() const {
    Vec2 scale(1.f);
    // The walk ends below the canvas, so the scale of a canvas above does not count.
    for (const RectTransform* r = this; r;) {
        const Vec3& s3 = r->transform()->localScale();
        scale *= Vec2(s3.x, s3.y);
        bool canvas = false;
        r = RectAbove(*r->gameObject(), canvas);
    }
    return scale;
}

UIRect RectTransform::ScreenRect() const {
    return CanvasRect().Scaled(Canvas::ScaleFactor());
}

void RectTransform::SetPivotCanvasPosition(Vec2 canvasPoint) {
    // The inverse of PivotCanvasPosition: with the anchor point at 500, a request for 520 stores
    // 20. The point is in layout space, before any ancestor's scale.
    anchoredPosition = canvasPoint - AnchorPivotPoint(ParentLayoutRect(*gameObject()));
}

Vec2 RectTransform::PivotCanvasPosition() const {
    return AnchorPivotPoint(ParentLayoutRect(*gameObject())) + anchoredPosition;
}

Canvas* RectTransform::CanvasOf(const GameObject& object) {
    // Starts at the object itself, unlike RectAbove, so an object carrying a Canvas gets its own.
    for (const Transform* t = object.transform(); t; t = t->parent())
        if (auto* c = t->gameObject()->GetComponent<Canvas>()) return c;
    return nullptr;
}

}  // namespace wy
