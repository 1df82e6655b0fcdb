/*
 * Packs the sphere's radius into the x component of its shape.
 */
#include "platform/physics/SphereCollider.h"

namespace wy {

ColliderShape SphereCollider::LocalShape() const {
    return {ColliderShape::Kind::Sphere, Vec3(radius, 0.f, 0.f), 1};
}

}  // namespace wy
