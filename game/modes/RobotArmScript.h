#pragma once
#include <cstdint>

#include "platform/anim/Animator.h"
#include "platform/content/Reflection.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"

namespace game {

// An arm of the vehicle with a small rider: once activated it reaches for its hit target every frame
// (dragging its rope's middle point to the building), the rider faces the building and swings an axe;
// with its hit state cleared it pulls back to rest and the rider stops.
class RobotArmScript : public wy::Component {
public:
    wy::Ref<wy::Transform> ArmActivatedTransform;
    float ActivatedSpeed = 10.f;
    bool IsActivated = false;
    bool CanHit = false;
    bool IsDeactivated = false;
    wy::Ref<wy::Transform> HitTransform;
    wy::Vec3 FirstPos{0.f};
    int armPositionIndex = 0;
    wy::Ref<wy::Transform> hitTargetTransform;
    bool hitState = false;
    wy::Ref<wy::Transform> ropeMidPointTransform;
    bool hasMidPoint = false;
    bool isRightArm = false;
    wy::Ref<wy::Transform> midPointTargetTransform;
    wy::Ref<wy::GameObject> chibiObject;
    wy::Ref<wy::Transform> targetBuilding;
    wy::Ref<wy::Animator> chibiAnimator;
    bool alreadyActive = false;

    // Starts hitting: the rider faces the parent of `leftMidPoint`; the rope goes to the point of its side.
    void Activate(wy::Transform* leftMidPoint, wy::Transform* rightMidPoint);

    void Update() override;
    void OnTriggerEnter(wy::Collider& other) override;
    void OnCollisionEnter(const wy::Collision& collision) override;

private:
    void MoveArmToPosition();
    void ReturnArmToInitialPosition();
    void StartChibiAnimationDelayed();
    float Fraction() const;
    bool AtRest() const;

    uint64_t swings_ = 0;

    WY_COMPONENT(RobotArmScript, 0, ArmActivatedTransform, ActivatedSpeed, IsActivated, CanHit, IsDeactivated,
                 HitTransform, FirstPos, armPositionIndex, hitTargetTransform, hitState,
                 ropeMidPointTransform, hasMidPoint, isRightArm, midPointTargetTransform, chibiObject,
                 targetBuilding, chibiAnimator, alreadyActive)
};

}  // namespace game
