/*
 * A box-shaped collider: adds the box's full size to the fields every collider has, a unit cube
 * until set.
 */
#pragma once
#include "platform/content/Reflection.h"
#include "platform/physics/Collider.h"

namespace wy {

class BoxCollider : public Collider {
    WY_COMPONENT_BASE(Collider)

public:
    PhysicsField<Vec3> size = Vec3(1.f);

    ColliderShape LocalShape() const override;

    WY_COMPONENT(BoxCollider, 0, isTrigger, center, material, size)
};

}  // namespace wy
