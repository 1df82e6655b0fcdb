#pragma once
#include "platform/core/Math.h"
#include "platform/scene/Component.h"

namespace wy {

// Something the screen UI draws (an image or a text). Its rectangle is its object's RectTransform, or its
// parent's rectangle when the object has none. Raycast targets are what a press can land on.
class UIGraphic : public Component {
public:
    Color tint;
    bool raycastTarget = true;

    Color color() const { return tint; }
    void SetColor(const Color& c) { tint = c; }
    // The tint with the canvas groups' opacity applied: what the renderer draws with.
    Color EffectiveColor() const;
};

}  // namespace wy
