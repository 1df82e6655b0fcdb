#pragma once
#include <string>

#include "platform/content/Reflection.h"
#include "platform/ui/UIGraphic.h"

namespace wy {

enum class TextAlignment {
    UpperLeft,
    UpperCenter,
    UpperRight,
    MiddleLeft,
    MiddleCenter,
    MiddleRight,
    LowerLeft,
    LowerCenter,
    LowerRight
};
WY_ENUM(TextAlignment, UpperLeft, UpperCenter, UpperRight, MiddleLeft, MiddleCenter, MiddleRight, LowerLeft,
        LowerCenter, LowerRight)

// Text laid out in its rectangle. Not a raycast target unless asked, so a button's label never takes the
// button's press.
class UIText : public UIGraphic {
    WY_COMPONENT_BASE(UIGraphic)

public:
    std::string text;
    float fontSize = 48.f;  // canvas units
    TextAlignment alignment = TextAlignment::MiddleCenter;

    UIText() { raycastTarget = false; }

    WY_COMPONENT(UIText, 0, text, fontSize, tint, alignment, raycastTarget)
};

}  // namespace wy
