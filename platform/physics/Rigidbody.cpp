/*
 * Passes a component's calls on to its Bullet body through entry_, which exists while the body is
 * registered with the world. Without an entry, getters fall back to the transform or the stored
 * velocities, moves go straight to the transform, and forces are dropped. Bullet places a body by
 * its centre of mass, so poses are converted before they are returned. Setters and forces that
 * change a dynamic body's motion also wake it, since a sleeping body would not move.
 */
#include "platform/physics/Rigidbody.h"

#include "platform/physics/PhysicsEntries.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/scene/GameObject.h"

namespace wy {

using physics::ToBt;
using physics::ToVec;

namespace {

// The body's pose without its centre-of-mass offset: where its transform goes.
btTransform TransformPose(const physics::BodyEntry& b) {
    // Multiplying on the right applies the offset in the body's own axes, so it turns with the
    // body. Unrotated at (0, 5, 0) with com (0, 1, 0), this gives (0, 4, 0).
    return b.body->getWorldTransform() * btTransform(btQuaternion::getIdentity(), ToBt(-b.com));
}

}  // namespace

// Covers a body destroyed while still registered; false tells the world that this removal does not
// come from OnDisable, which passes true.
Rigidbody::~Rigidbody() {
    if (entry_ && world_) world_->Unregister(*this, false);
}

void Rigidbody::OnEnable() {
    scene()->Service<PhysicsWorld>().Register(*this);
}

void Rigidbody::OnDisable() {
    if (world_) world_->Unregister(*this, true);
}

void Rigidbody::SetIsKinematic(bool kinematic) {
    isKinematic = kinematic;
    // Compared with the entry's mode, not the field's former value, so a mode that has yet to
    // reach the body is applied even if the field already held it.
    if (entry_ && entry_->kinematic != kinematic) world_->ApplyBodyMode(*entry_);
}

Vec3 Rigidbody::velocity() const {
    return entry_ ? ToVec(entry_->body->getLinearVelocity()) : velocity_;
}

void Rigidbody::SetVelocity(const Vec3& v) {
    // Stored even when the body can't take it, because velocity() returns this value while there
    // is no entry.
    velocity_ = v;
    if (!entry_ || entry_->kinematic) return;
    entry_->body->setLinearVelocity(ToBt(v));
    entry_->body->activate(true);
}

Vec3 Rigidbody::angularVelocity() const {
    return entry_ ? ToVec(entry_->body->getAngularVelocity()) : angularVelocity_;
}

void Rigidbody::SetAngularVelocity(const Vec3& w) {
    angularVelocity_ = w;
    if (!entry_ || entry_->kinematic) return;
    entry_->body->setAngularVelocity(ToBt(w));
    entry_->body->activate(true);
}

Vec3 Rigidbody::position() const {
    return entry_ ? ToVec(TransformPose(*entry_).getOrigin()) : transform()->position();
}

Quat Rigidbody::rotation() const {
    return entry_ ? physics::ToQuat(TransformPose(*entry_).getRotation()) : transform()->rotation();
}

Vec3 Rigidbody::worldCenterOfMass() const {
    return entry_ ? ToVec(entry_->body->getCenterOfMassPosition()) : transform()->position();
}

// The target of a pending MovePosition, if there is one; position() keeps reporting where the body
// is now.
Vec3 Rigidbody::nextPosition() const {
    return entry_ && entry_->movePosition ? *entry_->movePosition : position();
}

void Rigidbody::MovePosition(const Vec3& p) {
    if (!entry_) {
        transform()->SetPosition(p);
        return;
    }
    // Only records the target, so a later call before it is used replaces this one. Rotation is
    // kept separately, and either can be set alone.
    entry_->movePosition = p;
    entry_->Pend();
}

void Rigidbody::MoveRotation(const Quat& q) {
    if (!entry_) {
        transform()->SetRotation(q);
        return;
    }
    entry_->moveRotation = q;
    entry_->Pend();
}

void Rigidbody::AddForce(const Vec3& force, ForceMode mode) {
    if (!entry_ || entry_->kinematic) return;
    btRigidBody& body = *entry_->body;
    // Mass recovered from its inverse. With mass 2, an acceleration of 3 becomes a force of 6,
    // which Bullet divides back to 3. An inverse of zero gives 0, so the mass-independent modes
    // then add nothing.
    float m = body.getInvMass() > 0 ? float(1 / body.getInvMass()) : 0.f;
    switch (mode) {
        case ForceMode::Force:
            body.applyCentralForce(ToBt(force));
            break;
        case ForceMode::Acceleration:
            body.applyCentralForce(ToBt(force * m));
            break;
        case ForceMode::Impulse:
            body.applyCentralImpulse(ToBt(force));
            break;
        case ForceMode::VelocityChange:
            body.applyCentralImpulse(ToBt(force * m));
            break;
    }
    body.activate(true);
}

void Rigidbody::AddForceAtPosition(const Vec3& force, const Vec3& worldPoint, ForceMode mode) {
    if (!entry_ || entry_->kinematic) return;
    btRigidBody& body = *entry_->body;
    float m = body.getInvMass() > 0 ? float(1 / body.getInvMass()) : 0.f;
    // Bullet wants the point relative to the centre of mass, in world axes. The modes that ignore
    // mass scale by mass alone, so the resulting spin still depends on inertia.
    btVector3 arm = ToBt(worldPoint) - body.getCenterOfMassPosition();
    switch (mode) {
        case ForceMode::Force:
            body.applyForce(ToBt(force), arm);
            break;
        case ForceMode::Acceleration:
            body.applyForce(ToBt(force * m), arm);
            break;
        case ForceMode::Impulse:
            body.applyImpulse(ToBt(force), arm);
            break;
        case ForceMode::VelocityChange:
            body.applyImpulse(ToBt(force * m), arm);
            break;
    }
    body.activate(true);
}

void Rigidbody::AddTorque(const Vec3& torque, ForceMode mode) {
    if (!entry_ || entry_->kinematic) return;
    btRigidBody& body = *entry_->body;
    btVector3 t = ToBt(torque);
    if (mode == ForceMode::Acceleration || mode == ForceMode::VelocityChange) {
        // Scale by the inertia in the body's own axes, where Bullet keeps it diagonal.
        const btMatrix3x3& basis = body.getWorldTransform().getBasis();
        btVector3 local = basis.transpose() * t;
        btVector3 inv = body.getInvInertiaDiagLocal();
        // An inverse inertia of 0.5 turns a local 3 into 6, which Bullet scales back to 3. An axis
        // with zero inverse can't turn, so it gets 0 instead of a division by zero.
        for (int i = 0; i < 3; ++i) local[i] = inv[i] > 0 ? local[i] / inv[i] : 0;
        t = basis * local;
    }
    if (mode == ForceMode::Force || mode == ForceMode::Acceleration)
        body.applyTorque(t);
    else
        body.applyTorqueImpulse(t);
    body.activate(true);
}

void Rigidbody::AddExplosionForce(float force, const Vec3& origin, float radius, float upwardsModifier,
                                  ForceMode mode) {
    if (!entry_ || entry_->kinematic) return;
    Vec3 center = worldCenterOfMass();
    float distance = glm::length(center - origin);
    // A radius of zero or less means no limit and no falloff. Otherwise strength drops linearly:
    // at distance 2 of radius 8, 0.75 of the force remains.
    if (radius > 0.f && distance >= radius) return;
    float falloff = radius > 0.f ? 1.f - distance / radius : 1.f;
    // Lowering the origin tilts the push upwards without affecting the falloff, which was measured
    // from the real origin.
    Vec3 away = center - (origin - Vec3(0.f, upwardsModifier, 0.f));
    float length = glm::length(away);
    // With the centre on the lowered origin there is no direction to normalise, so the push goes
    // straight up.
    Vec3 direction = length > 1e-6f ? away / length : Vec3(0.f, 1.f, 0.f);
    AddForce(direction * (force * falloff), mode);
}

bool Rigidbody::IsSleeping() const {
    // A kinematic body sleeps whenever it stands still, which says nothing about the simulation.
    return entry_ && !entry_->kinematic && entry_->body->getActivationState() == ISLAND_SLEEPING;
}

void Rigidbody::Sleep() {
    if (!entry_ || entry_->kinematic) return;
    btRigidBody& body = *entry_->body;
    // Cleared first so that the body does not resume its old motion when something wakes it.
    body.setLinearVelocity(btVector3(0, 0, 0));
    body.setAngularVelocity(btVector3(0, 0, 0));
    body.setActivationState(ISLAND_SLEEPING);
}

void Rigidbody::WakeUp() {
    // Unlike the force calls this also reaches kinematic bodies; the true forces activation, which
    // Bullet otherwise skips for them.
    if (entry_) entry_->body->activate(true);
}

}  // namespace wy
