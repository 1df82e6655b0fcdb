#pragma once
#include "platform/content/Reflection.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/scene/Component.h"
#include "platform/scene/Transform.h"
#include "platform/tween/Tween.h"

namespace game {

// A gentle endless pulse of one transform, 10 % up and back each second: what makes a hint catch the eye.
class ScaleObject : public wy::Component {
public:
    wy::Vec3 defaultScale{1.f};
    wy::Ref<wy::Transform> scaleObjectTransform;
    wy::Sequence scaleSequence;

    void Start() override;

    // Plays the pulse; before the first frame has built it, the pulse starts when it is built.
    void StartScaleSequence();

    WY_COMPONENT(ScaleObject, 0, defaultScale, scaleObjectTransform)
};

}  // namespace game
