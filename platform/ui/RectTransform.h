#pragma once
#include "platform/content/Reflection.h"
#include "platform/core/Math.h"
#include "platform/ui/UIRect.h"

namespace wy {

class Canvas;

// A screen UI element's rectangle, laid out inside its parent's. Anchors are fractions of the parent
// rectangle; the element's size is the anchors' span plus sizeDelta, and its pivot sits at the anchors'
// pivot point plus anchoredPosition. Objects in between that have no RectTransform take their parent's
// rectangle. The Transform's local scale (x, y) then scales the element about its pivot, with its
// children, as pop-up texts need; its position and rotation play no part.
class RectTransform : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0.f};
    Vec2 sizeDelta{100.f, 100.f};

    // The rectangle inside a given parent rectangle.
    UIRect RectIn(const UIRect& parent) const;
    // Where it is drawn and hit, in canvas units, from the nearest canvas (the whole screen when
    // there is none): laid out, then scaled by its own and its parents' scales.
    UIRect CanvasRect() const;
    // Laid out, before any scale: what children lay out in and the pivot moves in.
    UIRect LayoutRect() const;
    // The product of the scales of it and its parents up to the canvas (text size follows it).
    Vec2 CanvasScale() const;
    UIRect ScreenRect() const;
    // Moves anchoredPosition so that the pivot lands on a point given in canvas units.
    void SetPivotCanvasPosition(Vec2 canvasPoint);
    Vec2 PivotCanvasPosition() const;

    // The drawn rectangle of the nearest ancestor with a RectTransform, or the canvas.
    static UIRect ParentCanvasRect(const GameObject& object);
    // The rectangle the element lays out in: the nearest ancestor's layout rectangle, or the canvas.
    static UIRect ParentLayoutRect(const GameObject& object);
    // The canvas an object draws on: the nearest one at or above it.
    static Canvas* CanvasOf(const GameObject& object);

    WY_COMPONENT(RectTransform, 0, anchorMin, anchorMax, pivot, anchoredPosition, sizeDelta)

private:
    Vec2 AnchorPivotPoint(const UIRect& parent) const;
};

}  // namespace wy
