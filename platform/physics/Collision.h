#pragma once
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/physics/Collider.h"

namespace wy {

class Rigidbody;

// One point where two solid colliders overlap, seen from the collider receiving the event.
struct ContactPoint {
    Vec3 point{0.f};         // world space, halfway between the two surfaces
    Vec3 normal{0.f};        // unit, from the other collider towards this one
    float separation = 0.f;  // negative: how deep the two overlap
};

// What OnCollisionEnter/Stay/Exit receive; "other" is the collider on the far side of the pair.
struct Collision {
    Ref<Collider> collider;              // the other collider
    Ref<Rigidbody> rigidbody;            // the other collider's rigidbody, empty when it is static
    Ref<Collider> thisCollider;          // the receiving side's collider (a body may have several)
    std::vector<ContactPoint> contacts;  // empty on exit
    Vec3 relativeVelocity{0.f};          // this side's velocity minus the other's at the first contact

    GameObject* gameObject() const { return collider ? collider->gameObject() : nullptr; }
    Transform* transform() const { return collider ? collider->transform() : nullptr; }
};

}  // namespace wy
