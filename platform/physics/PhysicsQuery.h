#pragma once
#include "platform/core/Math.h"
#include "platform/core/Ref.h"

namespace wy {

class Collider;
class Rigidbody;

// What a ray found: the nearest collider along it.
struct RaycastHit {
    Ref<Collider> collider;
    Ref<Rigidbody> rigidbody;  // the collider's rigidbody, empty when it is static
    Vec3 point{0.f};
    Vec3 normal{0.f};
    float distance = 0.f;
};

// Which colliders a query sees.
struct QueryFilter {
    bool includeTriggers = false;
    const Rigidbody* ignoreBody = nullptr;  // skips this body's own colliders (a vehicle probing the ground)
};

}  // namespace wy
