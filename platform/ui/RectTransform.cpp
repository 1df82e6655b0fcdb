#include "platform/ui/RectTransform.h"

#include "platform/scene/GameObject.h"
#include "platform/ui/Canvas.h"

namespace wy {

Vec2 RectTransform::AnchorPivotPoint(const UIRect& parent) const {
    Vec2 lo = parent.min + parent.size * anchorMin;
    Vec2 hi = parent.min + parent.size * anchorMax;
    return lo + (hi - lo) * pivot;
}

UIRect RectTransform::RectIn(const UIRect& parent) const {
    Vec2 span = parent.size * (anchorMax - anchorMin);
    Vec2 size = span + sizeDelta;
    Vec2 pivotPoint = AnchorPivotPoint(parent) + anchoredPosition;
    return {pivotPoint - size * pivot, size};
}

UIRect RectTransform::ParentCanvasRect(const GameObject& object) {
    for (const Transform* t = object.transform()->parent(); t; t = t->parent()) {
        const GameObject& above = *t->gameObject();
        if (above.GetComponent<Canvas>()) return Canvas::Rect();
        if (auto* r = above.GetComponent<RectTransform>()) return r->CanvasRect();
    }
    return Canvas::Rect();
}

UIRect RectTransform::CanvasRect() const {
    // A canvas always covers the screen, whatever its own fields say.
    if (GetComponent<Canvas>()) return Canvas::Rect();
    return RectIn(ParentCanvasRect(*gameObject()));
}

UIRect RectTransform::ScreenRect() const {
    return CanvasRect().Scaled(Canvas::ScaleFactor());
}

void RectTransform::SetPivotCanvasPosition(Vec2 canvasPoint) {
    anchoredPosition = canvasPoint - AnchorPivotPoint(ParentCanvasRect(*gameObject()));
}

Vec2 RectTransform::PivotCanvasPosition() const {
    return AnchorPivotPoint(ParentCanvasRect(*gameObject())) + anchoredPosition;
}

Canvas* RectTransform::CanvasOf(const GameObject& object) {
    for (const Transform* t = object.transform(); t; t = t->parent())
        if (auto* c = t->gameObject()->GetComponent<Canvas>()) return c;
    return nullptr;
}

}  // namespace wy
