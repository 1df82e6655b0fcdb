#include "game/modes/RobotArmScript.h"

#include <algorithm>
#include <cstdint>

#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"

namespace game {

namespace {
constexpr float kRestDistance = 1e-3f;

// A draw in [0, 1) from the run's seed, the arm and the count of its swings: seeded and replayable, and
// drawn beside the game's shared sequence so a rider's swing never moves the bricks, the ads or the bot.
float SwingDraw(uint64_t arm, uint64_t count) {
    uint64_t z = wy::Random::Seed() ^ (arm * 0x9E3779B97F4A7C15ull) ^ (count * 0xBF58476D1CE4E5B9ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    return float(z >> 40) / float(1ull << 24);
}
}  // namespace

void RobotArmScript::Activate(wy::Transform* leftMidPoint, wy::Transform* rightMidPoint) {
    wy::Log::Debug("ACTIVATING OBJECT");
    chibiAnimator = chibiObject ? chibiObject->GetComponentInChildren<wy::Animator>(true) : nullptr;
    targetBuilding = leftMidPoint ? leftMidPoint->parent() : nullptr;
    Invoke(&RobotArmScript::StartChibiAnimationDelayed, SwingDraw(creationIndex(), swings_++));
    if (hasMidPoint) midPointTargetTransform = isRightArm ? rightMidPoint : leftMidPoint;
    FirstPos = wy::Vec3(0.f);
    IsActivated = true;
    ActivatedSpeed = 10.f;
    hitState = true;
    alreadyActive = true;
    SetEnabled(true);  // an arm resting quietly wakes up
}

float RobotArmScript::Fraction() const {
    return std::clamp(ActivatedSpeed * wy::Time::deltaTime(), 0.f, 1.f);
}

void RobotArmScript::Update() {
    if (!hitState) {
        ReturnArmToInitialPosition();
        // Back at rest its frames would only repeat themselves; it sleeps until the next Activate, but not
        // while a swing is still due, so the swing is stopped again at once.
        if (AtRest() && !IsInvoking(&RobotArmScript::StartChibiAnimationDelayed)) SetEnabled(false);
        return;
    }
    MoveArmToPosition();
    if (chibiObject && targetBuilding) {
        wy::Transform* rider = chibiObject->transform();
        rider->LookAt(targetBuilding->position());
        rider->SetEulerAngles(wy::Vec3(0.f, rider->eulerAngles().y, 0.f));
    }
}

void RobotArmScript::MoveArmToPosition() {
    wy::Log::Debug("SHOULD MOVE TO POS");
    const float t = Fraction();
    if (hasMidPoint && ropeMidPointTransform && midPointTargetTransform)
        ropeMidPointTransform->SetPosition(
            wy::math::Lerp(ropeMidPointTransform->position(), midPointTargetTransform->position(), t));
    if (hitTargetTransform)
        transform()->SetPosition(wy::math::Lerp(transform()->position(), hitTargetTransform->position(), t));
}

void RobotArmScript::ReturnArmToInitialPosition() {
    // Before the first Activate there is no rider's animator yet.
    if (chibiAnimator) chibiAnimator->SetTrigger("Stop");
    const float t = Fraction();
    if (hasMidPoint && ropeMidPointTransform)
        ropeMidPointTransform->SetLocalPosition(
            wy::math::Lerp(ropeMidPointTransform->localPosition(), FirstPos, t));
    wy::Log::Debug("SHOULD RETURN!!");
    transform()->SetLocalPosition(wy::math::Lerp(transform()->localPosition(), FirstPos, t));
    alreadyActive = false;
}

bool RobotArmScript::AtRest() const {
    auto near = [this](const wy::Vec3& p) { return glm::length(p - FirstPos) <= kRestDistance; };
    return near(transform()->localPosition()) &&
           (!hasMidPoint || !ropeMidPointTransform || near(ropeMidPointTransform->localPosition()));
}

void RobotArmScript::StartChibiAnimationDelayed() {
    if (!chibiAnimator) return;
    chibiAnimator->ResetTrigger("SwingAxe");
    chibiAnimator->ResetTrigger("Stop");
    chibiAnimator->SetTrigger("SwingAxe");
}

void RobotArmScript::OnTriggerEnter(wy::Collider& other) {
    if (other.gameObject()->CompareTag("Building")) CanHit = false;
}

void RobotArmScript::OnCollisionEnter(const wy::Collision& collision) {
    if (collision.gameObject() && collision.gameObject()->CompareTag("Building")) CanHit = false;
}

}  // namespace game
