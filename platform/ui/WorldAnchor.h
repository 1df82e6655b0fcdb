#pragma once
#include "platform/content/Reflection.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/scene/Component.h"
#include "platform/scene/ExecutionOrder.h"
#include "platform/scene/Transform.h"

namespace wy {

class CanvasGroup;

// Holds a screen UI element over a point of the world: each frame, after the camera has moved, its pivot
// goes to where the main camera sees `target` (plus `worldOffset`), shifted by `screenOffset` canvas
// units. While the point is behind the camera, off the screen or beyond `maxDistance` metres in front of
// it (0: no limit), the element fades out through a CanvasGroup on its object (added when missing).
class WorldAnchor : public Component {
public:
    Ref<Transform> target;
    Vec3 worldOffset{0.f};
    Vec2 screenOffset{0.f};
    float maxDistance = 0.f;

    // Whether the last placement found the point in view.
    bool inView() const { return inView_; }
    // Places the element now (LateUpdate does this every frame).
    void Place();

    void Awake() override;
    void LateUpdate() override;

    WY_COMPONENT(WorldAnchor, order::kWorldAnchor, target, worldOffset, screenOffset, maxDistance)

private:
    Ref<CanvasGroup> group_;
    bool inView_ = false;

    WY_RUNTIME_STATE(WorldAnchor, group_)
};

}  // namespace wy
