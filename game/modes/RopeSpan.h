#pragma once
#include "platform/content/Reflection.h"
#include "platform/core/Ref.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Component.h"
#include "platform/scene/Transform.h"

namespace game {

// Stretches its object (a unit mesh along its Y axis) between two points, as a rope: an arm's line to the
// hook it throws at a building. Too short to see, it hides its mesh.
class RopeSpan : public wy::Component {
public:
    wy::Ref<wy::Transform> from;
    wy::Ref<wy::Transform> to;
    float thickness = 0.06f;
    float hiddenBelow = 0.1f;  // metres

    void LateUpdate() override;

    WY_COMPONENT(RopeSpan, 0, from, to, thickness, hiddenBelow)
};

}  // namespace game
