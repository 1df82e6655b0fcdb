#pragma once
#include "platform/core/Math.h"

namespace wy {

// An axis-aligned rectangle, origin bottom-left, in canvas units or screen pixels.
struct UIRect {
    Vec2 min{0.f};
    Vec2 size{0.f};

    Vec2 max() const { return min + size; }
    Vec2 center() const { return min + size * 0.5f; }
    // Half-open on the far edges, so neighbouring rectangles never both contain a point.
    bool Contains(Vec2 p) const {
        return p.x >= min.x && p.y >= min.y && p.x < min.x + size.x && p.y < min.y + size.y;
    }
    UIRect Scaled(float factor) const { return {min * factor, size * factor}; }
    bool operator==(const UIRect&) const = default;
};

}  // namespace wy
