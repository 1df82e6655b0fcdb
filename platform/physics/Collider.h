#pragma once
#include <cstdint>

#include "platform/core/Math.h"
#include "platform/physics/PhysicsField.h"
#include "platform/physics/PhysicsMaterial.h"
#include "platform/scene/Component.h"

namespace wy {

class Rigidbody;
class PhysicsWorld;
namespace physics {
struct ColliderEntry;
}

// A collider's shape in its object's local space, before the object's scale.
struct ColliderShape {
    enum class Kind : uint8_t { Box, Sphere, Capsule };
    Kind kind = Kind::Box;
    Vec3 size{1.f};  // box: full size; sphere: x is the radius; capsule: x radius, y height end to end
    int axis = 1;    // capsule: 0 X, 1 Y, 2 Z
    bool operator==(const ColliderShape&) const = default;
};

// A shape in the physics world. It belongs to the nearest Rigidbody on its object or a parent and is
// static without one. Its fields may be changed at any time; the change is seen at the next physics step.
class Collider : public Component {
public:
    PhysicsField<bool> isTrigger = false;
    PhysicsField<Vec3> center = Vec3(0.f);  // in the object's local space
    // A body takes its first solid collider's, since Bullet keeps one per body.
    PhysicsField<PhysicsMaterial> material;

    ~Collider() override;

    // The rigidbody this collider moves with, or null when it is static or not in the world.
    Rigidbody* attachedRigidbody() const;
    // The world-space box around the shape as the physics world holds it; false when not in the world.
    bool GetWorldBounds(Vec3& min, Vec3& max) const;

    virtual ColliderShape LocalShape() const = 0;

    void OnEnable() final;
    void OnDisable() final;

private:
    friend class PhysicsWorld;
    physics::ColliderEntry* entry_ = nullptr;
    PhysicsWorld* world_ = nullptr;
};

}  // namespace wy
