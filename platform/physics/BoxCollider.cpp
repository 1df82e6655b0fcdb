/*
 * Describes the box by its full edge lengths, before the object's scale.
 */
#include "platform/physics/BoxCollider.h"

namespace wy {

ColliderShape BoxCollider::LocalShape() const {
    return {ColliderShape::Kind::Box, size, 1};
}

}  // namespace wy
