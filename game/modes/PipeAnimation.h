#pragma once
#include "platform/content/Reflection.h"
#include "platform/core/Math.h"
#include "platform/scene/Component.h"

namespace game {

// The pouring pipe's pumping: while enabled, the pipe's object bobs along its length.
class PipeAnimation : public wy::Component {
public:
    float strokeLength = 0.15f;
    float strokesPerSecond = 4.f;

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;

private:
    wy::Vec3 rest_{0.f};
    float phase_ = 0.f;

    WY_COMPONENT(PipeAnimation, 0, strokeLength, strokesPerSecond)
};

}  // namespace game
