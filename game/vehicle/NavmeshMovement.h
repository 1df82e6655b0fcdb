#pragma once
#include "platform/content/Reflection.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/scene/Component.h"
#include "platform/ui/FloatingJoystick.h"

namespace game {

// The smallest joystick driver: moves a navigation agent by the stick and points its path the same
// way; the agent, not this, turns the object.
class NavmeshMovement : public wy::Component {
public:
    wy::Ref<wy::FloatingJoystick> variableJoystick;
    wy::Ref<wy::NavMeshAgent> agent;
    float runSpeed = 30.f;
    wy::Vec3 movement{0.f};

    void Start() override;
    void Update() override;

    void MovePlayer();

    WY_COMPONENT(NavmeshMovement, 0, variableJoystick, agent, runSpeed, movement)
};

}  // namespace game
