/*
 * A capsule-shaped collider: adds radius, height and lengthwise axis to the fields every collider
 * has.
 */
#pragma once
#include "platform/content/Reflection.h"
#include "platform/physics/Collider.h"

namespace wy {

// LocalShape casts these to the shape's axis number, so X, Y, Z must stay 0, 1, 2.
enum class CapsuleDirection { X, Y, Z };
WY_ENUM(CapsuleDirection, X, Y, Z)

class CapsuleCollider : public Collider {
    WY_COMPONENT_BASE(Collider)

public:
    PhysicsField<float> radius = 0.5f;
    PhysicsField<float> height = 2.f;  // end to end, caps included
    PhysicsField<CapsuleDirection> direction = CapsuleDirection::Y;

    ColliderShape LocalShape() const override;

    WY_COMPONENT(CapsuleCollider, 0, isTrigger, center, material, radius, height, direction)
};

}  // namespace wy
