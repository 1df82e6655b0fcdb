/*
 * Flies a thrown object to its target at constant speed, then plays its dust and counts down to
 * switching the object off. ActivateObject only sets the target; Update does the moving, the
 * arrival test and the countdown, with targetReached keeping one arrival from firing twice.
 */
#include "game/modes/SpawnObject.h"

#include <glm/geometric.hpp>

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/physics/Collision.h"
#include "platform/scene/GameObject.h"

namespace game {

namespace {
constexpr float kArrivalDistance = 0.2f;
constexpr float kHideDelay = 0.2f;
}  // namespace

void SpawnObject::Start() {
    if (!dustParticle) dustParticle = gameObject()->GetComponentInChildren<wy::ParticleSystem>(true);
    if (dustParticle) {
        dustParticle->playOnAwake = false;
        dustParticle->simulationSpeed = 2.f;
        dustParticle->Stop();
        dustParticle->transform()->SetLocalScale(wy::Vec3(2.f));
    }
}

void SpawnObject::ActivateObject(wy::Transform* targetTransform) {
    if (targetTransform) Transform = targetTransform;
}

void SpawnObject::Update() {
    // A negative hideIn_ means no countdown is running.
    if (hideIn_ >= 0.f) {
        hideIn_ -= wy::Time::deltaTime();
        if (hideIn_ <= 0.f) {
            LateDisableObject();
            return;
        }
    }
    if (!Transform) return;
    const wy::Vec3 target = Transform->position();
    const wy::Vec3 at = transform()->position();
    const wy::Vec3 to = target - at;
    const float distance = glm::length(to);
    const float step = Speed * wy::Time::deltaTime();
    // Lands exactly on the target once a step covers the rest: at speed 20 and 0.05 s the step is
    // 1, so from 0.6 away it snaps. At distance 0 this branch also avoids dividing by zero.
    transform()->SetPosition(distance <= step ? target : at + to * (step / distance));
    // One puff per arrival: the object hides 0.2 s later and is free for the next throw.
    if (!targetReached && glm::length(target - transform()->position()) < kArrivalDistance) {
        targetReached = true;
        CallParticle();
    }
}

void SpawnObject::CallParticle() {
    if (dustParticle) dustParticle->Play();
    hideIn_ = kHideDelay;
}

void SpawnObject::LateDisableObject() {
    gameObject()->SetActive(false);
    targetReached = false;
}

void SpawnObject::OnDisable() {
    // Taken off mid-flight (the pool reuses it, or its vehicle goes): its next throw starts clean.
    hideIn_ = -1.f;
    targetReached = false;
}

void SpawnObject::OnCollisionEnter(const wy::Collision& collision) {
    auto* other = collision.gameObject();
    if (!other || !other->CompareTag("BuildingCollider")) return;
    wy::Log::Debug("CARPTI");
    // A hit on a building only puffs; hiding still waits for arrival.
    if (dustParticle) dustParticle->Play();
}

}  // namespace game
