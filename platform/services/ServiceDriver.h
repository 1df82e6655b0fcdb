#pragma once
#include "platform/content/Reflection.h"
#include "platform/scene/Component.h"
#include "platform/scene/ExecutionOrder.h"

namespace wy {

// Advances the stand-in services once a frame, before every game component's Update, so their
// callbacks arrive on the main thread from the frame loop.
class ServiceDriver : public Component {
public:
    void Update() override;

    WY_COMPONENT(ServiceDriver, order::kServiceDriver)
};

}  // namespace wy
