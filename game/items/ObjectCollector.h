#pragma once
#include "game/items/StackControl.h"
#include "platform/content/Reflection.h"
#include "platform/core/Ref.h"
#include "platform/physics/Collider.h"
#include "platform/scene/Component.h"

namespace game {

// The vehicle's pick-up volume: hands every item it touches to the stack.
class ObjectCollector : public wy::Component {
public:
    wy::Ref<StackControl> stackControl;

    void OnTriggerEnter(wy::Collider& other) override;

    WY_COMPONENT(ObjectCollector, 0, stackControl)
};

}  // namespace game
