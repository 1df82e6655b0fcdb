#pragma once
#include "platform/content/Reflection.h"
#include "platform/core/Math.h"
#include "platform/scene/Component.h"

namespace wy {

// A directional light shining along its transform's forward, with the scene's ambient light.
class Light : public Component {
public:
    Color color{1.f, 0.96f, 0.88f, 1.f};
    float intensity = 1.f;
    Color ambientColor{0.45f, 0.5f, 0.6f, 1.f};
    bool shadows = true;

    Vec3 direction() const;

    void OnEnable() override;
    void OnDisable() override;

    WY_COMPONENT(Light, 0, color, intensity, ambientColor, shadows)
};

}  // namespace wy
