#pragma once
#include <string>

#include "platform/content/Reflection.h"
#include "platform/core/Math.h"

namespace wy {

// Text shown in the world at its object's position plus an offset (a name over a crane, a price over a
// plot). State only: the renderer draws it.
class TextLabel : public Component {
public:
    std::string text;
    Color tint;
    float size = 0.5f;  // world units, the height of a line
    Vec3 offset{0.f};   // world space, from the object's position
    bool faceCamera = true;

    Color color() const { return tint; }
    void SetColor(const Color& c) { tint = c; }
    Vec3 WorldPosition() const;

    void OnEnable() override;
    void OnDisable() override;

    WY_COMPONENT(TextLabel, 0, text, tint, size, offset, faceCamera)
};

}  // namespace wy
