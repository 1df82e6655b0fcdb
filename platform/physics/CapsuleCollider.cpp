#include "platform/physics/CapsuleCollider.h"

namespace wy {

ColliderShape CapsuleCollider::LocalShape() const {
    return {ColliderShape::Kind::Capsule, Vec3(radius, height, 0.f), int(direction)};
}

}  // namespace wy
