#pragma once
#include "platform/content/Reflection.h"
#include "platform/scene/Component.h"

namespace wy {

// Content's handle on the scene's physics world: solver iterations, sleeping thresholds and contact slop,
// applied when enabled and again whenever a field changes, checked every physics step.
class PhysicsWorldSettings : public Component {
public:
    int solverIterations = 10;
    float sleepLinear = 0.1f;
    float sleepAngular = 0.1f;
    float contactSlop = 0.005f;

    void OnEnable() override;
    void FixedUpdate() override;

private:
    void Apply();

    WY_COMPONENT(PhysicsWorldSettings, 0, solverIterations, sleepLinear, sleepAngular, contactSlop)
};

}  // namespace wy
