#pragma once
#include "platform/content/Reflection.h"
#include "platform/core/Ref.h"
#include "platform/render/ParticleSystem.h"
#include "platform/scene/Component.h"
#include "platform/scene/Transform.h"

namespace game {

// One pooled lump of rubble thrown from the pipe: it flies to its target, puffs dust and hides.
class SpawnObject : public wy::Component {
public:
    wy::Ref<wy::Transform> Transform;
    float Speed = 20.f;
    wy::Ref<wy::ParticleSystem> dustParticle;
    bool targetReached = false;

    void Start() override;
    void Update() override;
    void OnDisable() override;
    void OnCollisionEnter(const wy::Collision& collision) override;

    // A missing target keeps the previous one.
    void ActivateObject(wy::Transform* targetTransform);

private:
    void CallParticle();
    void LateDisableObject();

    // Counted here rather than as a delayed call, so a throw allocates nothing.
    float hideIn_ = -1.f;

    WY_COMPONENT(SpawnObject, 0, Transform, Speed, dustParticle, targetReached)
};

}  // namespace game
