/*
 * Packs radius and full height into one vector; the unused z stays zero.
 */
#include "platform/physics/CapsuleCollider.h"

namespace wy {

ColliderShape CapsuleCollider::LocalShape() const {
    return {ColliderShape::Kind::Capsule, Vec3(radius.get(), height.get(), 0.f), int(direction.get())};
}

}  // namespace wy
