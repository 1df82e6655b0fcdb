/*
 * A ball-shaped collider: adds a reflected radius to the base Collider and reports it as its local
 * shape.
 */
#pragma once
#include "platform/content/Reflection.h"
#include "platform/physics/Collider.h"

namespace wy {

class SphereCollider : public Collider {
    WY_COMPONENT_BASE(Collider)

public:
    PhysicsField<float> radius = 0.5f;

    ColliderShape LocalShape() const override;

    WY_COMPONENT(SphereCollider, 0, isTrigger, center, material, radius)
};

}  // namespace wy
