#pragma once
// The Bullet side of the physics components; only the physics folder's sources include this.
#include <array>
#include <memory>
#include <optional>
#include <vector>

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/physics/BlockPool.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/Transform.h"

namespace wy::physics {

inline btVector3 ToBt(const Vec3& v) {
    return btVector3(v.x, v.y, v.z);
}
inline Vec3 ToVec(const btVector3& v) {
    return Vec3(float(v.x()), float(v.y()), float(v.z()));
}
inline btQuaternion ToBt(const Quat& q) {
    return btQuaternion(q.x, q.y, q.z, q.w);
}
inline Quat ToQuat(const btQuaternion& q) {
    return Quat(float(q.w()), float(q.x()), float(q.y()), float(q.z()));
}
inline btTransform ToBt(const Vec3& p, const Quat& q) {
    return btTransform(ToBt(q), ToBt(p));
}

// Bullet reads a kinematic body's target from here at the start of each step.
struct PoseState final : btMotionState {
    btTransform pose = btTransform::getIdentity();
    void getWorldTransform(btTransform& out) const override { out = pose; }
    void setWorldTransform(const btTransform& in) override { pose = in; }
};

struct BodyEntry;
struct ColliderEntry;

// A collider's shape: boxes, by far the most, from the world's pool; other shapes from the heap.
struct ShapeDelete {
    BlockPool<btBoxShape>* boxes = nullptr;
    void operator()(btCollisionShape* shape) const {
        if (boxes)
            boxes->Free(static_cast<btBoxShape*>(shape));
        else
            delete shape;
    }
};
using ShapePtr = std::unique_ptr<btCollisionShape, ShapeDelete>;

// The entries whose transform is this one; a move of the transform (or of a parent) lists it for the sync.
struct TransformWatch final : TransformWatcher {
    const void* owner = nullptr;  // the world
    std::vector<TransformWatch*>* moved = nullptr;
    Transform* transform = nullptr;
    std::vector<BodyEntry*> bodies;
    std::vector<ColliderEntry*> colliders;
    size_t index = 0;  // the registry's slot
    bool listed = false;
    void TransformMoved(Transform&) override {
        if (listed) return;
        listed = true;
        moved->push_back(this);
    }
};

struct ColliderEntry {
    Collider* collider = nullptr;
    Transform* transform = nullptr;  // the collider's, for good
    uint64_t id = 0;                 // the component's creation index: the stable order of pairs
    uint64_t serial = 0;             // this registration; a re-enabled collider is a new participant
    ShapePtr shape;
    ColliderShape localShape;  // as last built
    Vec3 builtScale{1.f};
    Vec3 appliedCenter{0.f};
    bool trigger = false;
    bool orphan = false;       // its body went without hooks: resolve again at the next sync
    uint32_t seenVersion = 0;  // of the transform, when seenMatrix was read
    PhysicsMaterial material;  // as last applied
    bool listed = false;       // in this sync's list
    bool pendingListed = false;
    size_t fieldSlot = 0;                            // in Backend::colliderFields
    std::vector<ColliderEntry*>* pending = nullptr;  // visited by the next sync whatever its fields say
    void Pend() {
        if (pendingListed) return;
        pendingListed = true;
        pending->push_back(this);
    }
    // What the sync reads every step lies above; the rest only when something changed.
    btCollisionObject query;                          // in the query world: events and scene queries
    std::unique_ptr<btCollisionObject> staticObject;  // a solid collider with no rigidbody
    BodyEntry* body = nullptr;
    TransformWatch* watch = nullptr;
    int childIndex = -1;                             // in the body's compound, when it has one
    btTransform pose = btTransform::getIdentity();   // the shape's world pose
    btTransform local = btTransform::getIdentity();  // relative to the body's transform
    btVector3 aabbMin{0, 0, 0}, aabbMax{0, 0, 0};    // tight, for rejecting candidates
    Mat4 seenMatrix{0.f};
    std::vector<const Transform*> chain;  // parents up to the body's object (or the root when static)
    uint64_t changedStep = 0;
    uint8_t changes = 0;             // what changed this step, as PhysicsWorld's Change bits
    size_t index = 0;                // the registry's slot
    size_t exactSlot = size_t(-1);   // in PhysicsWorld::exactOwned_, when there
    btDbvtNode* meetLeaf = nullptr;  // in Backend::meet, when there
    int pairCount = 0;
    bool departed = false;  // unregistered; its pairs go at the next step
    // The hooks nobody on the collider's object or its body's object handles, as of these lists.
    uint8_t unheard = 0;
    uint32_t heardVersion = ~0u, heardBodyVersion = ~0u;
    const GameObject* heardBodyObject = nullptr;
    uint64_t heardEverywhere = 0;  // GameObject::anyComponentsVersion() when `unheard` was last known good
};

struct BodyEntry {
    // What the sync reads every step comes first; the rest only when something changed.
    Rigidbody* rb = nullptr;
    Transform* transform = nullptr;
    bool kinematic = true;
    bool useGravity = true;
    bool inWorld = false;
    bool leaving = false;
    bool needsRebuild = false;        // lost a collider without hooks; rebuilt at the next sync
    bool moved = false;               // MovePosition/Rotation applied this step: write the transform after it
    bool listedMoving = false;        // in PhysicsWorld::movingBodies_
    bool listed = false;              // in this sync's list
    size_t dynamicSlot = size_t(-1);  // in PhysicsWorld::dynamic_, when there
    bool pendingListed = false;
    size_t fieldSlot = 0;                        // in Backend::bodyFields
    std::vector<BodyEntry*>* pending = nullptr;  // visited by the next sync whatever its fields say
    void Pend() {
        if (pendingListed) return;
        pendingListed = true;
        pending->push_back(this);
    }
    float mass = 1.f, drag = 0.f, angularDrag = 0.f;
    uint32_t seenVersion = 0;
    std::optional<Vec3> movePosition;
    std::optional<Quat> moveRotation;
    uint64_t id = 0;
    TransformWatch* watch = nullptr;
    PoseState motion;
    BlockPool<btRigidBody>::Owned body;
    std::unique_ptr<btCompoundShape> compound;
    std::vector<ColliderEntry*> colliders;  // attached, by id
    std::vector<ColliderEntry*> solids;     // the solid ones, in the order of the body's child shapes
    Vec3 com{0.f};                          // Bullet's origin in the body's frame (centre of mass)
    Mat4 seenMatrix{0.f};
    btTransform lastWritten = btTransform::getIdentity();
    btVector3 impactVelocity{0, 0, 0}, impactAngular{0, 0, 0};  // at the start of the step
    size_t index = 0;
};

// The component fields the sync compares every step, packed so that the entries are not read for it.
struct BodyFields {
    const Rigidbody* rb = nullptr;
    BodyEntry* entry = nullptr;
    float mass = 0.f, drag = 0.f, angularDrag = 0.f;
    bool kinematic = false, gravity = false;
};

struct ColliderFields {
    const Collider* collider = nullptr;
    ColliderEntry* entry = nullptr;
    ColliderShape shape;
    PhysicsMaterial material;
    Vec3 center{0.f};
    bool trigger = false;
};

// A pair of colliders overlapping now; `a` has the lower id.
struct ActivePair {
    ColliderEntry* a = nullptr;
    ColliderEntry* b = nullptr;
    bool trigger = false;
    uint8_t contactCount = 0;
    std::array<ContactPoint, 4> contacts{};  // normals point from b towards a
    Vec3 relativeVelocity{0.f};              // a's minus b's, once an event needs it
    bool velocityKnown = false;
    uint64_t lo() const { return a->id; }
    uint64_t hi() const { return b->id; }
};

// One event of a step, kept by value so handlers can change the world while the rest are delivered.
struct PairEvent {
    enum class Kind : uint8_t { Enter, Stay, Exit };
    Kind kind = Kind::Enter;
    bool trigger = false;
    Ref<Collider> a, b;
    uint64_t serialA = 0, serialB = 0;
    Ref<Rigidbody> bodyA, bodyB;
    uint32_t firstContact = 0;  // in the step's shared contact list
    uint8_t contactCount = 0;
    Vec3 relativeVelocity{0.f};
};

}  // namespace wy::physics
