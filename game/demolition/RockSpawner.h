#pragma once
#include <vector>

#include "game/core/ExecutionOrder.h"
#include "game/demolition/BuildingPartedCollision.h"
#include "platform/content/FieldTraits.h"
#include "platform/content/Reflection.h"
#include "platform/core/Ref.h"
#include "platform/render/ParticleSystem.h"
#include "platform/scene/Component.h"

namespace game {

// Keeps one demolishable rock standing at its spot: SpawnTime after the last one went, it raises a new
// one, a copy of a template chosen at random, with a burst of dust.
class RockSpawner : public wy::Component {
public:
    std::vector<wy::TemplateRef> RockObject;
    bool IsSpawned = false;
    float SpawnTimer = 0.f;
    float SpawnTime = 0.f;
    wy::Ref<wy::ParticleSystem> SpawnEffect;

    void Start() override;
    void Update() override;

    void SpawnRock();

    // The rock standing here now, while it can still be broken; null while the spawner waits.
    BuildingPartedCollision* standingRock() const;

    WY_COMPONENT(RockSpawner, order::kDefault, RockObject, IsSpawned, SpawnTimer, SpawnTime, SpawnEffect)

private:
    wy::Ref<BuildingPartedCollision> rock_;
    WY_RUNTIME_STATE(RockSpawner, rock_)
};

}  // namespace game
