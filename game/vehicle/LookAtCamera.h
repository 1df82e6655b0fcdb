#pragma once
#include "platform/content/Reflection.h"
#include "platform/scene/Component.h"

namespace game {

// Keeps a world label turned away from the main camera so its text reads the right way round.
class LookAtCamera : public wy::Component {
public:
    void Update() override;

    WY_COMPONENT(LookAtCamera, 0)
};

}  // namespace game
