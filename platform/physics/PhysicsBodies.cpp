/*
 * Keeps Bullet's shapes and bodies in step with the components. A new shape enters through
 * RebuildShape and a moved collider through UpdatePose; when that alters what a body is made of,
 * RebuildBody chooses its collision shape and centre of mass, then ApplyBodyMode sets mass and
 * flags and puts it back into the simulation. ApplyMaterial, ApplyDamping and TeleportBody handle
 * changes that leave the shape alone. RebuildBody derives local poses from the entries' world
 * poses, so those must be current first.
 */
#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/scene/Transform.h"

namespace wy {
namespace physics {
namespace {

// Within 1e-5 units (the distance is compared squared) and roughly 0.16 degrees. The absolute
// value is needed because q and -q are the same rotation.
bool Near(const btTransform& a, const btTransform& b) {
    if ((a.getOrigin() - b.getOrigin()).length2() > btScalar(1e-10)) return false;
    btQuaternion qa = a.getRotation(), qb = b.getRotation();
    return std::abs(std::abs(qa.dot(qb)) - 1) < btScalar(1e-6);
}

bool IsIdentityRotation(const btTransform& t) {
    btQuaternion q = t.getRotation();
    return std::abs(std::abs(q.w()) - 1) < btScalar(1e-6);
}

// Weighs the solids when RebuildBody averages their centres. A capsule is a cylinder plus one
// sphere for its two caps: radius 0.5 and half height 0.5 give 0.785 + 0.524 = 1.309.
float Volume(const btCollisionShape& shape) {
    switch (shape.getShapeType()) {
        case BOX_SHAPE_PROXYTYPE: {
            btVector3 h = static_cast<const btBoxShape&>(shape).getHalfExtentsWithMargin();
            return float(8 * h.x() * h.y() * h.z());
        }
        case SPHERE_SHAPE_PROXYTYPE: {
            float r = float(static_cast<const btSphereShape&>(shape).getRadius());
            return 4.18879f * r * r * r;
        }
        case CAPSULE_SHAPE_PROXYTYPE: {
            auto& c = static_cast<const btCapsuleShape&>(shape);
            float r = float(c.getRadius()), h = float(2 * c.getHalfHeight());
            return 3.14159f * r * r * h + 4.18879f * r * r * r;
        }
        default:
            return 1.f;
    }
}

}  // namespace
}  // namespace physics

using namespace physics;

// ---- shapes and bodies ----------------------------------------------------------------------------

void PhysicsWorld::RebuildShape(ColliderEntry& e, const Vec3& lossyScale) {
    // Held to the end of the method, since the static object or body still points at the old shape
    // until it is rebuilt below.
    ShapePtr old = std::move(e.shape);
    e.shape = MakeShape(e.localShape, lossyScale, backend_->boxPool);
    e.shape->setUserPointer(&e);
    bool grew = false;
    if (old->getShapeType() == BOX_SHAPE_PROXYTYPE && e.shape->getShapeType() == BOX_SHAPE_PROXYTYPE) {
        btVector3 before = static_cast<const btBoxShape&>(*old).getHalfExtentsWithMargin();
        btVector3 after = static_cast<const btBoxShape&>(*e.shape).getHalfExtentsWithMargin();
        // Only a box that shrank on no axis counts as grown; an equal size does too.
        grew = after.x() >= before.x() && after.y() >= before.y() && after.z() >= before.z();
    }
    e.builtScale = lossyScale;
    e.query.setCollisionShape(e.shape.get());
    backend_->PlaceInQuery(e);
    if (e.staticObject) {
        WakeAround(*e.staticObject);
        backend_->sim.removeCollisionObject(e.staticObject.get());
        e.staticObject.reset();
        backend_->AddStatic(e);
    } else if (e.body && !e.trigger) {
        RebuildBody(*e.body);
    }
    MarkChanged(e, grew ? kGrew : kOther);
}

// Needs an attached body. When collider and body moved together the relative pose is unchanged and
// nothing is done.
void PhysicsWorld::RefreshLocal(ColliderEntry& e) {
    BodyEntry& b = *e.body;
    btTransform local = TransformFrame(*b.rb->transform()).inverse() * e.pose;
    if (Near(local, e.local)) return;
    e.local = local;
    if (b.compound && e.childIndex >= 0) {
        // Children sit relative to the centre of mass, which keeps its value from the last
        // rebuild; true makes the compound recompute its bounds.
        b.compound->updateChildTransform(e.childIndex, Offset(-b.com) * local, true);
        backend_->sim.Touch(*b.body);
        if (b.inWorld) {
            WakeAround(*b.body);
            UpdateSimAabb(*b.body);
        }
    } else {
        // A shape used without a compound has no child pose to update; its offset lives in the
        // body's centre of mass.
        RebuildBody(b);
    }
}

// Updates only the query object; unlike UpdatePose, it leaves the static object and the body's
// local pose alone.
void PhysicsWorld::MovePose(ColliderEntry& e, const btTransform& pose) {
    if (pose == e.pose) return;
    e.pose = pose;
    e.query.setWorldTransform(pose);
    backend_->PlaceInQuery(e);
    MarkChanged(e, kMoved);
}

void PhysicsWorld::UpdatePose(ColliderEntry& e, bool refreshLocal) {
    btTransform pose = ColliderPose(*e.collider);
    if (pose == e.pose) return;
    e.pose = pose;
    e.query.setWorldTransform(pose);
    backend_->PlaceInQuery(e);
    MarkChanged(e, kMoved);
    if (e.staticObject) {
        // Once for what lay around the old place and, after the move, once more for the new one.
        WakeAround(*e.staticObject);
        e.staticObject->setWorldTransform(pose);
        backend_->sim.Touch(*e.staticObject);
        UpdateSimAabb(*e.staticObject);
        WakeAround(*e.staticObject);
    } else if (e.body && !e.trigger && refreshLocal) {
        RefreshLocal(e);
    }
}

void PhysicsWorld::RebuildBody(BodyEntry& b) {
    if (b.leaving) return;
    btRigidBody& body = *b.body;
    if (b.inWorld) {
        WakeAround(body);
        backend_->sim.removeRigidBody(&body);
        b.inWorld = false;
    }
    const Transform& t = *b.rb->transform();
    btTransform frame = TransformFrame(t);
    btTransform toLocal = frame.inverse();
    std::vector<ColliderEntry*> solids;
    for (ColliderEntry* e : b.colliders) {
        // Triggers keep -1, as they never become part of the body's shape.
        e->childIndex = -1;
        if (e->trigger) continue;
        e->local = toLocal * e->pose;
        solids.push_back(e);
    }
    std::unique_ptr<btCompoundShape> compound;
    btCollisionShape* shape = &backend_->empty;
    b.com = Vec3(0.f);
    // A lone unrotated solid serves as the body's shape directly, with the body's origin moved to
    // its centre. With a local origin of (0, 1, 0), com is (0, 1, 0) and the body sits one unit up
    // from its transform.
    if (solids.size() == 1 && IsIdentityRotation(solids[0]->local)) {
        shape = solids[0]->shape.get();
        b.com = ToVec(solids[0]->local.getOrigin());
    } else if (!solids.empty()) {
        float total = 0.f;
        Vec3 weighted(0.f);
        // Average of the centres by volume: volumes 1 at x = 0 and 3 at x = 4 give x = 12 / 4 = 3.
        for (ColliderEntry* e : solids) {
            float v = Volume(*e->shape);
            weighted += ToVec(e->local.getOrigin()) * v;
            total += v;
        }
        b.com = total > 0.f ? weighted / total : Vec3(0.f);
        compound = std::make_unique<btCompoundShape>(false, int(solids.size()));
        for (ColliderEntry* e : solids) {
            e->childIndex = compound->getNumChildShapes();
            compound->addChildShape(Offset(-b.com) * e->local, e->shape.get());
        }
        shape = compound.get();
    }
    // The body must take the new shape before the next line frees the old compound.
    body.setCollisionShape(shape);
    b.compound = std::move(compound);
    b.solids = std::move(solids);
    PhysicsMaterial material = b.solids.empty() ? PhysicsMaterial{} : b.solids.front()->material;
    body.setFriction(material.friction);
    body.setRestitution(material.bounce);
    btTransform placed = frame * Offset(b.com);
    body.setWorldTransform(placed);
    body.setInterpolationWorldTransform(placed);
    b.motion.pose = placed;
    b.lastWritten = placed;
    ApplyBodyMode(b);
}

void PhysicsWorld::ApplyBodyMode(BodyEntry& b) {
    Rigidbody& rb = *b.rb;
    btRigidBody& body = *b.body;
    // Taken out before mass and flags change, and added again at the end, so that the simulation
    // files the body by its new mode.
    if (b.inWorld) {
        backend_->sim.removeRigidBody(&body);
        b.inWorld = false;
    }
    bool wasKinematic = b.kinematic;
    b.kinematic = rb.isKinematic;
    // Which pairs are tested, and by whom, depends on the mode.
    if (wasKinematic != b.kinematic) {
        ListDynamic(b, !b.kinematic);
        for (ColliderEntry* e : b.colliders) MarkChanged(*e);
    }
    backend_->sim.Touch(body);
    b.mass = rb.mass;
    b.useGravity = rb.useGravity;
    int flags = body.getCollisionFlags() &
                ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
    if (b.kinematic) {
        // Zero mass makes Bullet set the static flag, so the collision flags are written
        // afterwards to leave only the kinematic one.
        body.setMassProps(0, btVector3(0, 0, 0));
        body.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        if (!wasKinematic) {
            body.setLinearVelocity(btVector3(0, 0, 0));
            body.setAngularVelocity(btVector3(0, 0, 0));
        }
        // Set first, because setMotionState reads the pose at once and would move the body to a
        // stale one.
        b.motion.pose = body.getWorldTransform();
        body.setMotionState(&b.motion);  // where Bullet takes its target from
    } else {
        // Bullet would hand a dynamic body's interpolated pose to it every step; the write-back reads
        // the body's own.
        body.setMotionState(nullptr);
        float mass = rb.mass;
        // Written as a negation so that NaN is caught too.
        if (!(mass > 0.f)) {
            Log::ErrorOnce(
                "Rigidbody.mass:" + rb.transform()->Path(),
                "Rigidbody on " + rb.transform()->Path() + ": mass must be above zero; using 0.001");
            mass = 0.001f;
        }
        btVector3 inertia(0, 0, 0);
        const btCollisionShape* shape = body.getCollisionShape();
        // An empty shape cannot compute an inertia, so a body without solids gets a small one in
        // proportion to its mass.
        if (shape->getShapeType() == EMPTY_SHAPE_PROXYTYPE)
            inertia.setValue(0.1f * mass, 0.1f * mass, 0.1f * mass);
        else
            shape->calculateLocalInertia(mass, inertia);
        body.setCollisionFlags(flags);
        body.setMassProps(mass, inertia);
        body.updateInertiaTensor();
        body.forceActivationState(ACTIVE_TAG);
        body.setDeactivationTime(0);
    }
    // Must be settled before addRigidBody, which gives a dynamic body the world's gravity unless
    // this flag is set. Gravity from an earlier add would remain, hence the explicit zero after
    // it.
    if (b.useGravity)
        body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    else
        body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    ApplyDamping(b);
    backend_->sim.addRigidBody(&body);
    if (!b.useGravity) body.setGravity(btVector3(0, 0, 0));
    b.inWorld = true;
    if (b.kinematic && !b.listedMoving) {
        // Standing still until moved; what its new shape or mode now meets wakes, as an awake one would.
        WakeAround(body);
        body.forceActivationState(ISLAND_SLEEPING);
    } else {
        body.activate(true);
    }
}

void PhysicsWorld::ApplyDamping(BodyEntry& b) {
    b.drag = b.rb->drag;
    b.angularDrag = b.rb->angularDrag;
    // Bullet keeps (1 - damping)^dt of the velocity each step; match 1 / (1 + drag * dt).
    auto damping = [](float drag) {
        // With a step of 0.02 and drag 1, keep is 1 / 1.02 = 0.980 and damping 1 - 0.980^50, about
        // 0.628; Bullet's (1 - 0.628)^0.02 gives the 0.980 back. Negative drag counts as zero.
        float dt = Scene::kFixedStep;
        float keep = 1.f / (1.f + (drag > 0.f ? drag : 0.f) * dt);
        return std::clamp(1.f - std::pow(keep, 1.f / dt), 0.f, 1.f);
    };
    b.body->setDamping(damping(b.drag), damping(b.angularDrag));
}

void PhysicsWorld::ApplyMaterial(ColliderEntry& e) {
    if (e.staticObject) {
        e.staticObject->setFriction(e.material.friction);
        // Only the first solid speaks for the body, as in RebuildBody; a trigger or a later solid
        // changes nothing here.
        e.staticObject->setRestitution(e.material.bounce);
    } else if (e.body && !e.body->solids.empty() && e.body->solids.front() == &e) {
        e.body->body->setFriction(e.material.friction);
        e.body->body->setRestitution(e.material.bounce);
    }
}

void PhysicsWorld::TeleportBody(BodyEntry& b) {
    btRigidBody& body = *b.body;
    btTransform placed = TransformFrame(*b.rb->transform()) * Offset(b.com);
    // Before the move, while the body's old neighbours can still be found around it.
    if (b.inWorld) WakeAround(body);
    body.setWorldTransform(placed);
    body.setInterpolationWorldTransform(placed);
    b.motion.pose = placed;
    b.lastWritten = placed;
    backend_->sim.Touch(body);
    // A kinematic body should not carry speed over from before the jump; a dynamic one keeps its
    // velocity.
    if (b.kinematic) {
        body.setLinearVelocity(btVector3(0, 0, 0));
        body.setAngularVelocity(btVector3(0, 0, 0));
    }
    // Outside the simulation, recording the new pose is enough.
    if (!b.inWorld) return;
    UpdateSimAabb(body);
    if (b.kinematic && !b.listedMoving) {
        WakeAround(body);  // where it lands: it stands there asleep
        body.setActivationState(ISLAND_SLEEPING);
    } else {
        body.activate(true);
    }
}

}  // namespace wy
