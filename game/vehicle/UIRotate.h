#pragma once
#include "platform/content/Reflection.h"
#include "platform/scene/Component.h"

namespace game {

// Spins a screen element once every 10 s for as long as it lives.
class UIRotate : public wy::Component {
public:
    void Start() override;
    void Update() override {}

    WY_COMPONENT(UIRotate, 0)
};

}  // namespace game
