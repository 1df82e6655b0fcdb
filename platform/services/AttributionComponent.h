#pragma once
#include "platform/content/Reflection.h"
#include "platform/scene/Component.h"

namespace wy {

// The attribution SDK's presence in the scene; it must sit on an object named AttributionSdk::kObjectName.
class AttributionComponent : public Component {
public:
    WY_COMPONENT(AttributionComponent, 0)
};

}  // namespace wy
