#pragma once
#include "game/core/ExecutionOrder.h"
#include "game/demolition/RockSpawner.h"
#include "platform/content/Reflection.h"
#include "platform/core/Ref.h"
#include "platform/scene/Component.h"

namespace game {

// On a rock's root, beside its BuildingPartedCollision: pops the rock up as it appears and frees its
// spawner when the rock has collapsed.
class SpawnedRock : public wy::Component {
public:
    wy::Ref<RockSpawner> rockSpawner;  // set by the spawner that raised it

    void Start() override;
    void FixedUpdate() override;

    // Called at the rock's collapse, after its bricks and events.
    void DestroyedRock();

    WY_COMPONENT(SpawnedRock, order::kDefault)

private:
    void ScaleRock();
    int stepsUntilGone_ = 0;  // physics steps left before the collapsed rock is taken away
    WY_RUNTIME_STATE(SpawnedRock, rockSpawner)
};

}  // namespace game
