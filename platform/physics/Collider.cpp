/*
 * Ties a collider's presence in the physics world to its life in the scene: enabling registers it,
 * disabling or destroying takes it out, and the queries answer from the entry held in between.
 */
#include "platform/physics/Collider.h"

#include "platform/physics/PhysicsEntries.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/GameObject.h"

namespace wy {

Collider::~Collider() {
    if (entry_ && world_) world_->Unregister(*this, false);
}

void Collider::OnEnable() {
    scene()->Service<PhysicsWorld>().Register(*this);
}

void Collider::OnDisable() {
    if (world_) world_->Unregister(*this, true);
}

Rigidbody* Collider::attachedRigidbody() const {
    return entry_ && entry_->body ? entry_->body->rb : nullptr;
}

bool Collider::GetWorldBounds(Vec3& min, Vec3& max) const {
    // Leaves min and max untouched.
    if (!entry_) return false;
    min = physics::ToVec(entry_->aabbMin);
    max = physics::ToVec(entry_->aabbMax);
    return true;
}

}  // namespace wy
