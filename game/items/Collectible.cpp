/*
 * Runs the flights that carry one item between the world, the stack and the receivers. Each public
 * order stores what the flight needs and starts a rise; when the rise ends it starts the next
 * routine, which either travels to a stack point or lands at a receiver. Stack flights leave the
 * item active at its point, while landings deactivate it. The phases share no start values: each
 * reads the item's position and scale as the previous one left them.
 */
#include "game/items/Collectible.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/scene/GameObject.h"

namespace game {

namespace {

const wy::Vec3 kWorldUp(0.f, 1.f, 0.f);

// A duration of zero or less counts as finished, which avoids dividing by it. The clamp absorbs a
// last frame that overshoots: 0.6 of 0.5 seconds gives 1, not 1.2.
float Fraction(float elapsed, float duration) {
    return duration > 0.f ? wy::math::Clamp01(elapsed / duration) : 1.f;
}

}  // namespace

void Collectible::Awake() {
    CacheComponents();
    // At wake-up rather than the first frame, so a drop ordered before that frame is not undone.
    if (_rigidBody) _rigidBody->SetIsKinematic(true);
}

void Collectible::Start() {
    CacheComponents();
    // The scale that the travel to the stack later blends back to after the rise has enlarged the
    // item.
    defaultScale = transform()->localScale();
}

void Collectible::CacheComponents() {
    // Pools and producers switch the volume before the item's first frame, so it is taken at wake-up too.
    if (!_collider) _collider = GetComponent<wy::Collider>();
    if (!_rigidBody) _rigidBody = GetComponent<wy::Rigidbody>();
}

void Collectible::GoToStackPosition(wy::Transform* stackPosition) {
    // Must be set before OnCollected, whose rise reads the target's height and whose travel
    // follows it.
    _targetTransform = stackPosition;
    OnCollected();
}

void Collectible::OnCollected() {
    CacheComponents();
    // With the volume off, the pick-up trigger cannot collect the same item again during its
    // flight or on the stack.
    if (_collider) _collider->SetEnabled(false);
    if (_rigidBody) _rigidBody->SetIsKinematic(true);
    _collectProcess = true;
    if (_rigidBody) _rigidBody->interpolation = wy::RigidbodyInterpolation::None;
    StartRoutine(GoUpOnCollect());
    // An item taken from a producer's row has to leave that row, or the producer would go on
    // counting and sorting something the stack now holds.
    if (linkedFactory) linkedFactory->RemoveFromList(this);
    if (linkedDrill) linkedDrill->RemoveFromList(this);
}

void Collectible::GoToStackPositionFromBuilding(wy::Transform* stackPosition) {
    if (!stackPosition) wy::Log::Debug("<color=red>TARGET IS NULL</color>");
    _targetTransform = stackPosition;
    // A null target is passed on: the item still rises, and the travel then logs the missing point
    // and ends.
    OnCollectedFromBuilding();
}

void Collectible::OnCollectedFromBuilding() {
    CacheComponents();
    if (_collider) _collider->SetEnabled(false);
    if (_rigidBody) _rigidBody->SetIsKinematic(true);
    _collectProcess = true;
    StartRoutine(GoUp(_targetTransform, true, false, false));
}

void Collectible::GoToBuildPosition(BuildArea* buildArea) {
    // Kept apart from the flight's target transform because the landing reports the delivered
    // material to this area.
    targetBuildArea = buildArea;
    _buildedProcess = true;
    StartRoutine(GoUp(buildArea ? buildArea->transform() : nullptr, false, false, false));
}

void Collectible::GoToSpendPosition(wy::Transform* spendTransform, bool toStash, bool toUpgradePoint) {
    // With both flags set the stash wins, as GoUp tests it first.
    _targetTransform = spendTransform;
    StartRoutine(GoUp(spendTransform, false, toStash, toUpgradePoint));
}

void Collectible::GoToStashPosition(wy::Transform* stashTransform) {
    _targetTransform = stashTransform;
    StartRoutine(GoUpForStash(stashTransform));
}

void Collectible::GoToExchangeTarget(wy::Transform* exchangeTarget) {
    StartRoutine(GoUpForExchange(exchangeTarget));
}

void Collectible::GoToFactoryPurchasePosition(wy::Transform* spendTransform) {
    _targetTransform = spendTransform;
    StartRoutine(GoUpForFactoryPurchase(spendTransform));
}

// Lets a refused item drop: it becomes a moving body under gravity, and its volume comes back on
// so that the pick-up trigger can meet it again.
void Collectible::EnablePhysics() {
    CacheComponents();
    if (_rigidBody) {
        _rigidBody->SetIsKinematic(false);
        _rigidBody->useGravity = true;
        _rigidBody->interpolation = wy::RigidbodyInterpolation::Interpolate;
    }
    if (_collider) _collider->SetEnabled(true);
}

void Collectible::DisableCollider() {
    CacheComponents();
    if (_collider) _collider->SetEnabled(false);
}

void Collectible::EnableCollider() {
    CacheComponents();
    if (_collider) _collider->SetEnabled(true);
}

wy::Routine Collectible::GoUpOnCollect() {
    wy::Transform* t = transform();
    const wy::Vec3 own = t->position();
    // Without a stack point the item rises above itself; the travel then reports the missing place.
    const float baseY = _targetTransform ? _targetTransform->position().y : own.y;
    // Only the height comes from the stack point. The item goes up on its own spot first, and the
    // sideways movement is left to the travel.
    const wy::Vec3 finalPos(own.x, baseY + 1.5f, own.z);
    const wy::Vec3 startScale = t->localScale();
    const wy::Vec3 finalScale = 1.5f * startScale;
    float elapsedTime = 0.f;
    while (elapsedTime < upDurationOnCollect) {
        const float f = Fraction(elapsedTime, upDurationOnCollect);
        t->SetLocalScale(wy::math::Lerp(startScale, finalScale, f));
        // Blends from the current position rather than a stored start, so the steps compound. At
        // fractions 0, 1/3 and 2/3 the distance left is the whole, 2/3 and then 2/9 of it; the
        // travel starts from wherever this ends.
        t->SetPosition(wy::math::Lerp(t->position(), finalPos, f));
        elapsedTime += wy::Time::deltaTime();
        co_await wy::NextFrame{};
    }
    StartRoutine(GoTruck());
}

wy::Routine Collectible::GoTruck() {
    return TravelToStack();
}

wy::Routine Collectible::GoTruckFromBuilding() {
    return TravelToStack();
}

// The start is fixed but the target is read again each frame, so the item follows a stack point
// that moves with the vehicle. Losing the target ends the flight early.
wy::Routine Collectible::TravelToStack() {
    wy::Transform* t = transform();
    const wy::Vec3 startPos = t->position();
    const wy::Vec3 startScale = t->localScale();
    const wy::Vec3 finalScale = defaultScale;
    float elapsedTime = 0.f;
    while (elapsedTime < moveDurationOnCollect) {
        if (!_targetTransform) break;
        const float f = Fraction(elapsedTime, moveDurationOnCollect);
        t->SetLocalScale(wy::math::Lerp(startScale, finalScale, f));
        t->SetPosition(wy::math::Slerp(startPos, _targetTransform->position(), f));
        elapsedTime += wy::Time::deltaTime();
        co_await wy::NextFrame{};
    }
    // Cleared before the target is tested, so the item stops counting as in flight even when its
    // point is gone.
    _collectProcess = false;
    if (_targetTransform) {
        // The loop ends before the fraction is applied as 1, so the exact place and rotation are
        // set here.
        t->SetPositionAndRotation(_targetTransform->position(), _targetTransform->rotation());
    } else {
        // It is counted and carried already; without its place it stays where the flight left it.
        wy::Log::ErrorOnce("Collectible.NoStackPoint", "Collectible \"" + gameObject()->name +
                                                           "\": its stack point is missing or gone; "
                                                           "the item stays where its flight stopped");
    }
    t->SetLocalScale(wy::Vec3(1.f));
}

wy::Routine Collectible::GoUp(wy::Ref<wy::Transform> buildPos, bool fromBuilding, bool toStash,
                              bool toUpgradePoint) {
    // The flags are tested in this order, and with none set the item lands as a build delivery.
    AfterRise next = fromBuilding     ? AfterRise::TruckFromBuilding
                     : toStash        ? AfterRise::Stash
                     : toUpgradePoint ? AfterRise::UpgradePoint
                                      : AfterRise::Build;
    return Rise(transform()->position() + 2.f * kWorldUp, RisePath::Straight, next, buildPos);
}

wy::Routine Collectible::GoUpForStash(wy::Ref<wy::Transform> stashPos) {
    // Aims above the stash, not above the item.
    wy::Vec3 above = (stashPos ? stashPos->position() : transform()->position()) + 10.f * kWorldUp;
    return Rise(above, RisePath::Arc, AfterRise::Stash, stashPos);
}

wy::Routine Collectible::GoUpForExchange(wy::Ref<wy::Transform> exchangePos) {
    return Rise(transform()->position() + 5.f * kWorldUp, RisePath::Arc, AfterRise::Exchange, exchangePos);
}

wy::Routine Collectible::GoUpForFactoryPurchase(wy::Ref<wy::Transform> factoryPurchasePos) {
    return Rise(transform()->position() + 2.f * kWorldUp, RisePath::Straight, AfterRise::Exchange,
                factoryPurchasePos);
}

// The parameters are taken by value because the routine outlives the call that starts it: its
// frame keeps its own copies across each wait, where a reference could dangle.
wy::Routine Collectible::Rise(wy::Vec3 finalPos, RisePath path, AfterRise next,
                              wy::Ref<wy::Transform> target) {
    wy::Transform* t = transform();
    const wy::Vec3 startPos = t->position();
    const wy::Vec3 startScale = t->localScale();
    const wy::Vec3 finalScale = 2.f * startScale;
    float elapsedTime = 0.f;
    while (elapsedTime < upDuration) {
        const float f = Fraction(elapsedTime, upDuration);
        t->SetLocalScale(wy::math::Lerp(startScale, finalScale, f));
        t->SetPosition(path == RisePath::Arc ? wy::math::Slerp(startPos, finalPos, f)
                                             : wy::math::Lerp(startPos, finalPos, f));
        elapsedTime += wy::Time::deltaTime();
        co_await wy::NextFrame{};
    }
    // The loop leaves the item slightly short of the final position and of double size. That is
    // harmless to the next phase, which measures its own start.
    switch (next) {
        case AfterRise::TruckFromBuilding:
            StartRoutine(GoTruckFromBuilding());
            break;
        case AfterRise::Stash:
            StartRoutine(GoStashPos(target));
            break;
        case AfterRise::UpgradePoint:
            StartRoutine(GoUpgradeAreaPos(target));
            break;
        case AfterRise::Build:
            StartRoutine(GoBuildPos(target));
            break;
        case AfterRise::Exchange:
            StartRoutine(GoExchangePos(target));
            break;
    }
}

wy::Routine Collectible::GoBuildPos(wy::Ref<wy::Transform> buildPos) {
    // The one landing that reports to the build area; the exchange landing is the one that
    // shrinks.
    return Land(buildPos, false, true);
}

wy::Routine Collectible::GoExchangePos(wy::Ref<wy::Transform> buildPos) {
    return Land(buildPos, true, false);
}

wy::Routine Collectible::GoUpgradeAreaPos(wy::Ref<wy::Transform> buildPos) {
    return Land(buildPos, false, false);
}

wy::Routine Collectible::GoStashPos(wy::Ref<wy::Transform> buildPos) {
    return Land(buildPos, false, false);
}

wy::Routine Collectible::Land(wy::Ref<wy::Transform> buildPos, bool shrinkToQuarter, bool reportToBuildArea) {
    wy::Transform* t = transform();
    const wy::Vec3 startPos = t->position();
    // Captured once: a receiver stands still, and one that goes away still gets its item.
    const wy::Vec3 finalPos = buildPos ? buildPos->position() : startPos;
    const wy::Vec3 startScale = t->localScale();
    // Measured from the size after the rise: an item of scale 1 arrives here at almost 2 and
    // shrinks to almost 0.5.
    const wy::Vec3 quarterScale = 0.25f * startScale;
    float elapsedTime = 0.f;
    while (elapsedTime < moveDuration) {
        // Time is added before the fraction is taken, unlike in the rise, so the last pass reaches
        // the target exactly. With 0.2 second frames and a 0.5 second flight the fractions are
        // 0.4, 0.8 and 1.
        elapsedTime += wy::Time::deltaTime();
        const float f = Fraction(elapsedTime, moveDuration);
        t->SetPosition(wy::math::Slerp(startPos, finalPos, f));
        if (shrinkToQuarter) t->SetLocalScale(wy::math::Lerp(startScale, quarterScale, f));
        co_await wy::NextFrame{};
    }
    // A site destroyed meanwhile (its level left) has nothing to count, but the item still goes home.
    if (reportToBuildArea && targetBuildArea) targetBuildArea->UpdateVisualCounts(type);
    // Comes last, after the report and after one frame shown at the target. With a move duration
    // of zero the loop is skipped and the item vanishes where it is.
    gameObject()->SetActive(false);
}

}  // namespace game
