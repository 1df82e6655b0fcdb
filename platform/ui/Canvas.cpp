/*
 * Derives the canvas scale and size from the current screen on each call, and asks the scene for
 * its UIEventSystem when a canvas wakes.
 */
#include "platform/ui/Canvas.h"

#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/scene/Scene.h"
#include "platform/ui/UIEventSystem.h"

namespace wy {

float Canvas::ScaleFactor() {
    if (Screen::width <= 0 || Screen::height <= 0) {
        Log::ErrorOnce("Canvas.ScreenSize", "Canvas: the screen size " + std::to_string(Screen::width) + "x" +
                                                std::to_string(Screen::height) +
                                                " is empty; the UI is laid out at scale 1");
        return 1.f;
    }
    // A 720x1600 screen gives min(0.667, 0.833) = 0.667, so Size() is about 1080x2400 units.
    return std::min(float(Screen::width) / kReferenceSize.x, float(Screen::height) / kReferenceSize.y);
}

Vec2 Canvas::Size() {
    return Vec2(float(Screen::width), float(Screen::height)) / ScaleFactor();
}

void Canvas::Awake() {
    scene()->Service<UIEventSystem>();
}

}  // namespace wy
