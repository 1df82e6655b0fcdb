#pragma once
#include "game/demolition/BuildingPartedCollision.h"
#include "platform/content/Reflection.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/physics/Rigidbody.h"
#include "platform/routine/Routine.h"
#include "platform/scene/Component.h"
#include "platform/scene/Transform.h"

namespace game {

// One part of a building: held in place until the breaker knocks it loose, then it falls, freezes,
// shrinks and disappears.
class Bricks : public wy::Component {
public:
    wy::Ref<wy::Transform> VacuumTransform;
    bool interacted = false;
    wy::Ref<wy::Rigidbody> brickRB;
    wy::Ref<BuildingPartedCollision> parentBuilding;
    wy::Ref<wy::Transform> parentTransform;
    bool timerStarted = false;
    float dissapearTimer = 3.f;
    float timeLeft = 0.f;
    wy::Vec3 defaultScale{1.f};

    void Start() override;
    void FixedUpdate() override;

    // Loosens the part once and counts it on its building.
    void EnableBrickPhysics();
    // Lets a part that lost its support fall, without counting it: the breaker still counts it when it
    // reaches it, and the building's collapse takes it as it takes every part.
    void DropUnsupported();
    bool dropped() const { return dropped_; }
    // Where it was built, in its parent's space, before anything moved it.
    wy::Vec3 restPosition() {
        TakeOwnParts();
        return restPosition_;
    }
    void DisableBrick();

private:
    void TakeOwnParts();
    void LetFall();
    wy::Routine ScaleDownAndDisable();

    wy::Vec3 startScale{1.f};
    float elapsedTime = 0.f;
    bool dropped_ = false;
    bool restTaken_ = false;
    wy::Vec3 restPosition_{0.f};

    WY_COMPONENT(Bricks, 0, VacuumTransform, interacted, brickRB, parentBuilding, parentTransform,
                 timerStarted, dissapearTimer, timeLeft, defaultScale, startScale, elapsedTime)
};

}  // namespace game
