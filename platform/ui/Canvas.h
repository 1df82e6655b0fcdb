#pragma once
#include "platform/content/Reflection.h"
#include "platform/core/Math.h"
#include "platform/ui/UIRect.h"

namespace wy {

// The root of a screen UI tree: it covers the whole screen, and its sort order puts it in front of or
// behind other canvases. Layout is authored in canvas units against a 1080x1920 portrait reference; one
// canvas unit is ScaleFactor() pixels. The scale matches the tighter axis (min of the width and height
// ratios), so the reference layout always fits and a longer screen axis only adds room.
class Canvas : public Component {
public:
    int sortOrder = 0;

    static constexpr Vec2 kReferenceSize{1080.f, 1920.f};
    // Pixels per canvas unit on the current screen.
    static float ScaleFactor();
    // The screen's size in canvas units.
    static Vec2 Size();
    static UIRect Rect() { return {Vec2(0.f), Size()}; }
    static Vec2 ScreenToCanvas(Vec2 pixels) { return pixels / ScaleFactor(); }
    static Vec2 CanvasToScreen(Vec2 units) { return units * ScaleFactor(); }

    void Awake() override;

    WY_COMPONENT(Canvas, 0, sortOrder)
};

}  // namespace wy
