/*
 * Turns a held building part into a falling body and later shrinks it away. EnableBrickPhysics
 * reports the part to its building and starts the timer, FixedUpdate runs the timer down, and
 * ScaleDownAndDisable ends the part. DropUnsupported only lets it fall, with no count and no
 * timer.
 */
#include "game/demolition/Bricks.h"

#include "game/demolition/PartSupport.h"
#include "platform/core/Time.h"
#include "platform/scene/GameObject.h"

namespace game {

void Bricks::Start() {
    gameObject()->tag = "Brick";
    TakeOwnParts();
    parentTransform = transform()->parent();
    timeLeft = dissapearTimer;
    defaultScale = transform()->localScale();
}

void Bricks::TakeOwnParts() {
    // Taken once, because later calls may come after the part has moved.
    if (!restTaken_) {
        restTaken_ = true;
        restPosition_ = transform()->localPosition();
        defaultScale = transform()->localScale();
    }
    if (!brickRB) brickRB = GetComponent<wy::Rigidbody>();
    if (!parentBuilding) parentBuilding = gameObject()->GetComponentInParent<BuildingPartedCollision>();
}

void Bricks::EnableBrickPhysics() {
    if (interacted) return;
    // Set before the building is told: a collapse calls this method again on its parts, this one
    // included, and that call must return at once.
    interacted = true;
    TakeOwnParts();  // the collapse may reach a part before its first frame
    if (!dropped_) LetFall();
    if (parentBuilding) parentBuilding->CollapseFromContactPoint();
    timerStarted = true;
    // What this part held up falls too.
    if (parentBuilding && !parentBuilding->IsBuildingCollapsed) DropUnsupportedParts(*parentBuilding);
}

void Bricks::DropUnsupported() {
    if (interacted || dropped_) return;
    dropped_ = true;
    TakeOwnParts();
    LetFall();
}

void Bricks::LetFall() {
    if (!brickRB) return;
    brickRB->SetIsKinematic(false);
    brickRB->useGravity = true;
    brickRB->interpolation = wy::RigidbodyInterpolation::Interpolate;
}

void Bricks::FixedUpdate() {
    if (!timerStarted) return;
    if (timeLeft > 0.f) {
        timeLeft -= wy::Time::deltaTime();
    } else {
        timerStarted = false;
        StartRoutine(ScaleDownAndDisable());
    }
}

wy::Routine Bricks::ScaleDownAndDisable() {
    // Takes the body away from gravity and contacts while it shrinks.
    if (brickRB) brickRB->SetIsKinematic(true);
    startScale = transform()->localScale();
    // Shrinks over half a second: at 0.25 s the part is at half its starting scale.
    while (elapsedTime < 0.5f) {
        elapsedTime += wy::Time::deltaTime();
        transform()->SetLocalScale(startScale * (1.f - wy::math::Clamp01(2.f * elapsedTime)));
        co_await wy::NextFrame{};
    }
    gameObject()->SetActive(false);
}

void Bricks::DisableBrick() {
    gameObject()->SetActive(false);
}

}  // namespace game
