#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/physics/PhysicsEntries.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"

namespace wy {
namespace physics {
namespace {

// Resting contacts settle this deep, so a body lying on another reads as overlapping every step.
constexpr float kLinearSlop = 0.005f;
// Bullet rounds box edges by the margin in its distance tests; a small one keeps overlaps near exact.
constexpr float kBoxMargin = 0.001f;
constexpr float kMinExtent = 1e-4f;
// Flush faces come out of the distance test a few 1e-8 either side of zero; closer than this is touching.
constexpr float kTouching = 1e-5f;
constexpr float kSleepThreshold = 0.1f;
constexpr float kRayLimit = 1e6f;

// Only what the solver needs: a dynamic body against another solid.
struct SimFilter final : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* p0, btBroadphaseProxy* p1) const override {
        auto* a = static_cast<const btCollisionObject*>(p0->m_clientObject);
        auto* b = static_cast<const btCollisionObject*>(p1->m_clientObject);
        if (a->isStaticOrKinematicObject() && b->isStaticOrKinematicObject()) return false;
        return a->getCollisionShape()->getShapeType() != EMPTY_SHAPE_PROXYTYPE &&
               b->getCollisionShape()->getShapeType() != EMPTY_SHAPE_PROXYTYPE;
    }
};

// The query world keeps no pairs: the event pass asks its tree for candidates itself.
struct NoPairs final : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy*, btBroadphaseProxy*) const override { return false; }
};

ColliderEntry* EntryOf(const btCollisionObject* object) {
    return static_cast<ColliderEntry*>(object->getUserPointer());
}

struct CandidateCollector final : btBroadphaseAabbCallback {
    std::vector<ColliderEntry*>& out;
    explicit CandidateCollector(std::vector<ColliderEntry*>& o) : out(o) {}
    bool process(const btBroadphaseProxy* proxy) override {
        out.push_back(EntryOf(static_cast<const btCollisionObject*>(proxy->m_clientObject)));
        return true;
    }
};

struct Waker final : btBroadphaseAabbCallback {
    bool process(const btBroadphaseProxy* proxy) override {
        auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (auto* body = btRigidBody::upcast(object); body && !body->isStaticOrKinematicObject())
            body->activate(true);
        return true;
    }
};

// Collects the interpenetrating points of one pair; `a` decides which way the normals face.
struct PairProbe final : btCollisionWorld::ContactResultCallback {
    const btCollisionObject* a;
    std::array<ContactPoint, 4>* out;
    int count = 0;
    bool overlap = false;
    PairProbe(const btCollisionObject* first, std::array<ContactPoint, 4>* points) : a(first), out(points) {}
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* w0, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        if (!(cp.getDistance() < -kTouching)) return 0;
        overlap = true;
        if (out && count < int(out->size())) {
            Vec3 normal = ToVec(cp.m_normalWorldOnB);
            if (w0->getCollisionObject() != a) normal = -normal;
            Vec3 point = (ToVec(cp.getPositionWorldOnA()) + ToVec(cp.getPositionWorldOnB())) * 0.5f;
            (*out)[size_t(count++)] = {point, normal, float(cp.getDistance())};
        }
        return 0;
    }
};

bool TightOverlap(const btVector3& amin, const btVector3& amax, const btVector3& bmin,
                  const btVector3& bmax) {
    return amin.x() <= bmax.x() && bmin.x() <= amax.x() && amin.y() <= bmax.y() && bmin.y() <= amax.y() &&
           amin.z() <= bmax.z() && bmin.z() <= amax.z();
}

// Field values as last applied; NaN matches NaN, so a bad value is not applied again every step.
bool Same(float a, float b) {
    return a == b || (std::isnan(a) && std::isnan(b));
}

bool Eligible(const ColliderEntry& a, const ColliderEntry& b) {
    if (!a.body && !b.body) return false;
    return a.body != b.body;
}

bool Gone(const ColliderEntry& e) {
    return e.collider->markedForDestroy();
}

bool Accepts(const ColliderEntry& e, const QueryFilter& filter) {
    if (e.trigger && !filter.includeTriggers) return false;
    return !filter.ignoreBody || !e.body || e.body->rb != filter.ignoreBody;
}

btTransform ColliderPose(const Collider& c) {
    const Transform* t = c.transform();
    return ToBt(t->TransformPoint(c.center), t->rotation());
}

btTransform TransformFrame(const Transform& t) {
    return ToBt(t.position(), t.rotation());
}

btTransform Offset(const Vec3& v) {
    return btTransform(btQuaternion::getIdentity(), ToBt(v));
}

bool Near(const btTransform& a, const btTransform& b) {
    if ((a.getOrigin() - b.getOrigin()).length2() > btScalar(1e-10)) return false;
    btQuaternion qa = a.getRotation(), qb = b.getRotation();
    return std::abs(std::abs(qa.dot(qb)) - 1) < btScalar(1e-6);
}

bool IsIdentityRotation(const btTransform& t) {
    btQuaternion q = t.getRotation();
    return std::abs(std::abs(q.w()) - 1) < btScalar(1e-6);
}

std::unique_ptr<btBoxShape> MakeBox(const Vec3& halfExtents) {
    Vec3 h = glm::max(glm::abs(halfExtents), Vec3(kMinExtent));
    auto box = std::make_unique<btBoxShape>(ToBt(h));
    box->setMargin(std::min(kBoxMargin, 0.5f * std::min({h.x, h.y, h.z})));
    return box;
}

std::unique_ptr<btCollisionShape> MakeShape(const ColliderShape& s, const Vec3& scale) {
    Vec3 a = glm::abs(scale);
    switch (s.kind) {
        case ColliderShape::Kind::Box:
            return MakeBox(s.size * a * 0.5f);
        case ColliderShape::Kind::Sphere:
            return std::make_unique<btSphereShape>(
                std::max(std::abs(s.size.x) * std::max({a.x, a.y, a.z}), kMinExtent));
        case ColliderShape::Kind::Capsule: {
            int axis = std::clamp(s.axis, 0, 2);
            float across = std::max(a[(axis + 1) % 3], a[(axis + 2) % 3]);
            float r = std::max(std::abs(s.size.x) * across, kMinExtent);
            float cylinder = std::max(0.f, std::abs(s.size.y) * a[axis] - 2.f * r);
            if (axis == 0) return std::make_unique<btCapsuleShapeX>(r, cylinder);
            if (axis == 2) return std::make_unique<btCapsuleShapeZ>(r, cylinder);
            return std::make_unique<btCapsuleShape>(r, cylinder);
        }
    }
    return MakeBox(Vec3(0.5f));
}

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

double Ms(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

}  // namespace

// One dynamics world for simulation, and one collision world holding every collider once (triggers too)
// for exact pair tests, rays and overlaps.
struct Backend {
    btDefaultCollisionConfiguration simConfig, queryConfig;
    btCollisionDispatcher simDispatcher{&simConfig}, queryDispatcher{&queryConfig};
    btDbvtBroadphase simBroadphase, queryBroadphase;
    btSequentialImpulseConstraintSolver solver;
    SimFilter simFilter;
    NoPairs noPairs;
    btDiscreteDynamicsWorld sim{&simDispatcher, &simBroadphase, &solver, &simConfig};
    btCollisionWorld query{&queryDispatcher, &queryBroadphase, &queryConfig};
    btEmptyShape empty;
    std::vector<ColliderEntry*> candidates;
    std::vector<ActivePair> found, sortedFound, merged;
    struct Key {
        uint64_t lo, hi;
        uint32_t index;
    };
    std::vector<Key> keys;

    Backend() {
        simBroadphase.getOverlappingPairCache()->setOverlapFilterCallback(&simFilter);
        queryBroadphase.getOverlappingPairCache()->setOverlapFilterCallback(&noPairs);
        queryBroadphase.m_deferedcollide = true;  // it never pairs, so inserting need not search
        // Pair tests between boxes use Bullet's exact box-box detector: ten times faster than GJK with EPA,
        // and without the margin rounding their edges.
        queryDispatcher.registerClosestPointsCreateFunc(
            BOX_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE,
            queryConfig.getCollisionAlgorithmCreateFunc(BOX_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE));
        sim.setForceUpdateAllAabbs(false);
        sim.getSolverInfo().m_linearSlop = kLinearSlop;
    }

    void AddStatic(ColliderEntry& e) {
        e.staticObject = std::make_unique<btCollisionObject>();
        btCollisionObject& o = *e.staticObject;
        o.setCollisionShape(e.shape.get());
        o.setWorldTransform(e.pose);
        o.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        o.setUserPointer(&e);
        sim.addCollisionObject(&o, btBroadphaseProxy::StaticFilter,
                               btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
        o.setActivationState(ISLAND_SLEEPING);  // only moved by the sync; keeps Bullet from touching it
    }

    void Candidates(const btVector3& min, const btVector3& max) {
        candidates.clear();
        CandidateCollector collect(candidates);
        queryBroadphase.aabbTest(min, max, collect);
    }
};

}  // namespace physics

using namespace physics;

PhysicsWorld::PhysicsWorld(Scene& scene) : scene_(scene), backend_(std::make_unique<Backend>()) {
    backend_->sim.setGravity(ToBt(gravity_));
    scene_.SetPhysics(this);
}

PhysicsWorld::~PhysicsWorld() {
    if (scene_.physics() == this) scene_.SetPhysics(nullptr);
    // Services go after the scene's objects, so nothing should be left; let go of whatever is.
    for (auto& e : colliders_) {
        e->collider->entry_ = nullptr;
        e->collider->world_ = nullptr;
        if (e->staticObject) backend_->sim.removeCollisionObject(e->staticObject.get());
        backend_->query.removeCollisionObject(&e->query);
    }
    for (auto& b : bodies_) {
        b->rb->entry_ = nullptr;
        b->rb->world_ = nullptr;
        if (b->inWorld) backend_->sim.removeRigidBody(b->body.get());
    }
    colliders_.clear();
    bodies_.clear();
}

void PhysicsWorld::SetGravity(const Vec3& gravity) {
    gravity_ = gravity;
    backend_->sim.setGravity(ToBt(gravity));
    for (auto& b : bodies_) {
        if (b->kinematic || !b->useGravity) continue;
        b->body->setGravity(ToBt(gravity));
        b->body->activate(true);
    }
}

void PhysicsWorld::MarkChanged(ColliderEntry& e) {
    if (e.changedStep == stepIndex_) return;
    e.changedStep = stepIndex_;
    changed_.push_back(&e);
}

// ---- registration ---------------------------------------------------------------------------------

void PhysicsWorld::Register(Collider& c) {
    if (c.entry_) return;
    auto owned = std::make_unique<ColliderEntry>();
    ColliderEntry& e = *owned;
    e.collider = &c;
    e.id = c.creationIndex();
    e.serial = nextSerial_++;
    c.entry_ = &e;
    c.world_ = this;
    Transform* t = c.transform();
    e.localShape = c.LocalShape();
    e.trigger = c.isTrigger;
    e.appliedCenter = c.center;
    e.seenMatrix = t->localToWorldMatrix();
    e.builtScale = t->lossyScale();
    e.shape = MakeShape(e.localShape, e.builtScale);
    e.pose = ColliderPose(c);
    e.shape->getAabb(e.pose, e.aabbMin, e.aabbMax);
    e.query.setCollisionShape(e.shape.get());
    e.query.setWorldTransform(e.pose);
    e.query.setUserPointer(&e);
    backend_->query.addCollisionObject(&e.query);
    e.index = colliders_.size();
    colliders_.push_back(std::move(owned));
    e.body = ResolveBody(e);
    Attach(e);
    MarkChanged(e);
    fresh_.push_back(&e);
}

void PhysicsWorld::Unregister(Collider& c, bool hooksRan) {
    ColliderEntry* e = c.entry_;
    if (!e) return;
    c.entry_ = nullptr;
    ++departures_;
    if (e->body && !hooksRan) {
        // Going without hooks: the body's transform may be gone, so only let go of the shape now.
        BodyEntry& b = *e->body;
        std::erase(b.colliders, e);
        if (!e->trigger) {
            if (b.inWorld) backend_->sim.removeRigidBody(b.body.get());
            b.inWorld = false;
            b.body->setCollisionShape(&backend_->empty);
            b.compound.reset();
            b.needsRebuild = true;
        }
        e->body = nullptr;
    }
    Detach(*e);
    backend_->query.removeCollisionObject(&e->query);
    if (e->pairCount > 0) {
        std::erase_if(pairs_, [e](ActivePair& p) {
            if (p.a != e && p.b != e) return false;
            --p.a->pairCount;
            --p.b->pairCount;
            return true;
        });
    }
    if (e->changedStep == stepIndex_) std::erase(changed_, e);
    std::erase(fresh_, e);
    size_t index = e->index;
    if (index + 1 != colliders_.size()) {
        std::swap(colliders_[index], colliders_.back());
        colliders_[index]->index = index;
    }
    colliders_.pop_back();
}

void PhysicsWorld::Register(Rigidbody& rb) {
    if (rb.entry_) return;
    auto owned = std::make_unique<BodyEntry>();
    BodyEntry& b = *owned;
    b.rb = &rb;
    b.id = rb.creationIndex();
    rb.entry_ = &b;
    rb.world_ = this;
    Transform* t = rb.transform();
    b.seenMatrix = t->localToWorldMatrix();
    b.motion.pose = TransformFrame(*t);
    btRigidBody::btRigidBodyConstructionInfo info(0, &b.motion, &backend_->empty);
    b.body = std::make_unique<btRigidBody>(info);
    b.body->setSleepingThresholds(kSleepThreshold, kSleepThreshold);
    b.kinematic = rb.isKinematic;
    b.mass = rb.mass;
    b.useGravity = rb.useGravity;
    b.lastWritten = b.motion.pose;
    b.index = bodies_.size();
    bodies_.push_back(std::move(owned));
    RebuildBody(b);
    if (!b.kinematic) {
        b.body->setLinearVelocity(ToBt(rb.velocity_));
        b.body->setAngularVelocity(ToBt(rb.angularVelocity_));
    }
    // Colliders already in the world below this object may now belong to it.
    for (Collider* col : rb.gameObject()->GetComponentsInChildren<Collider>())
        if (col->entry_) Reattach(*col->entry_);
    freshBodies_.push_back(&b);
}

void PhysicsWorld::Unregister(Rigidbody& rb, bool hooksRan) {
    BodyEntry* b = rb.entry_;
    if (!b) return;
    ++departures_;
    if (!b->kinematic) {
        rb.velocity_ = ToVec(b->body->getLinearVelocity());
        rb.angularVelocity_ = ToVec(b->body->getAngularVelocity());
    }
    rb.entry_ = nullptr;
    b->leaving = true;
    std::vector<ColliderEntry*> attached = b->colliders;
    for (ColliderEntry* e : attached) {
        if (hooksRan) {
            Reattach(*e);
        } else {
            // The scene is going without hooks: its transforms may be half gone, so resolve later.
            std::erase(b->colliders, e);
            e->body = nullptr;
            e->childIndex = -1;
            e->orphan = true;
            MarkChanged(*e);
        }
    }
    if (b->inWorld) {
        WakeAround(*b->body);
        backend_->sim.removeRigidBody(b->body.get());
    }
    std::erase(freshBodies_, b);
    size_t index = b->index;
    if (index + 1 != bodies_.size()) {
        std::swap(bodies_[index], bodies_.back());
        bodies_[index]->index = index;
    }
    bodies_.pop_back();
}

// ---- attachment -----------------------------------------------------------------------------------

BodyEntry* PhysicsWorld::ResolveBody(ColliderEntry& e) {
    e.chain.clear();
    e.orphan = false;
    const Transform* self = e.collider->transform();
    for (const Transform* t = self; t; t = t->parent()) {
        if (t != self) e.chain.push_back(t);
        for (auto& component : t->gameObject()->components())
            if (auto* rb = dynamic_cast<Rigidbody*>(component.get());
                rb && rb->entry_ && !rb->entry_->leaving)
                return rb->entry_;
    }
    return nullptr;
}

bool PhysicsWorld::ChainIntact(const ColliderEntry& e) const {
    if (e.orphan) return false;
    const Transform* t = e.collider->transform();
    for (const Transform* link : e.chain) {
        if (t->parent() != link) return false;
        t = link;
    }
    return e.body || !t->parent();
}

void PhysicsWorld::Reattach(ColliderEntry& e) {
    BodyEntry* next = ResolveBody(e);
    if (next == e.body) return;
    Detach(e);
    e.body = next;
    Attach(e);
    MarkChanged(e);
}

void PhysicsWorld::Attach(ColliderEntry& e) {
    if (e.body) {
        auto& list = e.body->colliders;
        list.insert(
            std::upper_bound(list.begin(), list.end(), &e,
                             [](const ColliderEntry* x, const ColliderEntry* y) { return x->id < y->id; }),
            &e);
        if (!e.trigger) RebuildBody(*e.body);
    } else if (!e.trigger) {
        backend_->AddStatic(e);
    }
}

void PhysicsWorld::Detach(ColliderEntry& e) {
    if (e.body) {
        std::erase(e.body->colliders, &e);
        e.childIndex = -1;
        if (!e.trigger) RebuildBody(*e.body);
    } else if (e.staticObject) {
        WakeAround(*e.staticObject);
        backend_->sim.removeCollisionObject(e.staticObject.get());
        e.staticObject.reset();
    }
}

void PhysicsWorld::WakeAround(const btCollisionObject& object) {
    btVector3 min, max;
    object.getCollisionShape()->getAabb(object.getWorldTransform(), min, max);
    btVector3 pad(0.05f, 0.05f, 0.05f);
    Waker waker;
    backend_->simBroadphase.aabbTest(min - pad, max + pad, waker);
}

// ---- shapes and bodies ----------------------------------------------------------------------------

void PhysicsWorld::RebuildShape(ColliderEntry& e, const Vec3& lossyScale) {
    std::unique_ptr<btCollisionShape> old = std::move(e.shape);
    e.shape = MakeShape(e.localShape, lossyScale);
    e.builtScale = lossyScale;
    e.query.setCollisionShape(e.shape.get());
    backend_->query.updateSingleAabb(&e.query);
    e.shape->getAabb(e.pose, e.aabbMin, e.aabbMax);
    if (e.staticObject) {
        WakeAround(*e.staticObject);
        backend_->sim.removeCollisionObject(e.staticObject.get());
        e.staticObject.reset();
        backend_->AddStatic(e);
    } else if (e.body && !e.trigger) {
        RebuildBody(*e.body);
    }
    MarkChanged(e);
}

void PhysicsWorld::RefreshLocal(ColliderEntry& e) {
    BodyEntry& b = *e.body;
    btTransform local = TransformFrame(*b.rb->transform()).inverse() * e.pose;
    if (Near(local, e.local)) return;
    e.local = local;
    if (b.compound && e.childIndex >= 0) {
        b.compound->updateChildTransform(e.childIndex, Offset(-b.com) * local, true);
        if (b.inWorld) {
            WakeAround(*b.body);
            backend_->sim.updateSingleAabb(b.body.get());
        }
    } else {
        RebuildBody(b);
    }
}

void PhysicsWorld::UpdatePose(ColliderEntry& e, bool refreshLocal) {
    btTransform pose = ColliderPose(*e.collider);
    if (pose == e.pose) return;
    e.pose = pose;
    e.query.setWorldTransform(pose);
    backend_->query.updateSingleAabb(&e.query);
    e.shape->getAabb(pose, e.aabbMin, e.aabbMax);
    MarkChanged(e);
    if (e.staticObject) {
        WakeAround(*e.staticObject);
        e.staticObject->setWorldTransform(pose);
        backend_->sim.updateSingleAabb(e.staticObject.get());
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
        e->childIndex = -1;
        if (e->trigger) continue;
        e->local = toLocal * e->pose;
        solids.push_back(e);
    }
    std::unique_ptr<btCompoundShape> compound;
    btCollisionShape* shape = &backend_->empty;
    b.com = Vec3(0.f);
    if (solids.size() == 1 && IsIdentityRotation(solids[0]->local)) {
        shape = solids[0]->shape.get();
        b.com = ToVec(solids[0]->local.getOrigin());
    } else if (!solids.empty()) {
        float total = 0.f;
        Vec3 weighted(0.f);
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
    body.setCollisionShape(shape);
    b.compound = std::move(compound);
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
    if (b.inWorld) {
        backend_->sim.removeRigidBody(&body);
        b.inWorld = false;
    }
    bool wasKinematic = b.kinematic;
    b.kinematic = rb.isKinematic;
    b.mass = rb.mass;
    b.useGravity = rb.useGravity;
    int flags = body.getCollisionFlags() &
                ~(btCollisionObject::CF_STATIC_OBJECT | btCollisionObject::CF_KINEMATIC_OBJECT);
    if (b.kinematic) {
        body.setMassProps(0, btVector3(0, 0, 0));
        body.setCollisionFlags(flags | btCollisionObject::CF_KINEMATIC_OBJECT);
        if (!wasKinematic) {
            body.setLinearVelocity(btVector3(0, 0, 0));
            body.setAngularVelocity(btVector3(0, 0, 0));
        }
        b.motion.pose = body.getWorldTransform();
    } else {
        float mass = rb.mass;
        if (!(mass > 0.f)) {
            Log::ErrorOnce(
                "Rigidbody.mass:" + rb.transform()->Path(),
                "Rigidbody on " + rb.transform()->Path() + ": mass must be above zero; using 0.001");
            mass = 0.001f;
        }
        btVector3 inertia(0, 0, 0);
        const btCollisionShape* shape = body.getCollisionShape();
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
    if (b.useGravity)
        body.setFlags(body.getFlags() & ~BT_DISABLE_WORLD_GRAVITY);
    else
        body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    ApplyDamping(b);
    backend_->sim.addRigidBody(&body);
    if (!b.useGravity) body.setGravity(btVector3(0, 0, 0));
    b.inWorld = true;
    body.activate(true);
}

void PhysicsWorld::ApplyDamping(BodyEntry& b) {
    b.drag = b.rb->drag;
    b.angularDrag = b.rb->angularDrag;
    // Bullet keeps (1 - damping)^dt of the velocity each step; match 1 / (1 + drag * dt).
    auto damping = [](float drag) {
        float dt = Scene::kFixedStep;
        float keep = 1.f / (1.f + (drag > 0.f ? drag : 0.f) * dt);
        return std::clamp(1.f - std::pow(keep, 1.f / dt), 0.f, 1.f);
    };
    b.body->setDamping(damping(b.drag), damping(b.angularDrag));
}

void PhysicsWorld::TeleportBody(BodyEntry& b) {
    btRigidBody& body = *b.body;
    btTransform placed = TransformFrame(*b.rb->transform()) * Offset(b.com);
    if (b.inWorld) WakeAround(body);
    body.setWorldTransform(placed);
    body.setInterpolationWorldTransform(placed);
    b.motion.pose = placed;
    b.lastWritten = placed;
    if (b.kinematic) {
        body.setLinearVelocity(btVector3(0, 0, 0));
        body.setAngularVelocity(btVector3(0, 0, 0));
    }
    body.activate(true);
    if (b.inWorld) backend_->sim.updateSingleAabb(&body);
}

// ---- sync -----------------------------------------------------------------------------------------

void PhysicsWorld::SyncBody(BodyEntry& b) {
    Rigidbody& rb = *b.rb;
    if (b.needsRebuild) {
        b.needsRebuild = false;
        RebuildBody(b);
    }
    if (rb.isKinematic != b.kinematic || !Same(rb.mass, b.mass) || rb.useGravity != b.useGravity)
        ApplyBodyMode(b);
    if (!Same(rb.drag, b.drag) || !Same(rb.angularDrag, b.angularDrag)) ApplyDamping(b);
    Transform& t = *rb.transform();
    const Mat4& m = t.localToWorldMatrix();
    if (m != b.seenMatrix) {
        b.seenMatrix = m;
        TeleportBody(b);
    }
    if (b.movePosition || b.moveRotation) {
        btTransform current = b.body->getWorldTransform() * Offset(-b.com);
        Vec3 position = b.movePosition.value_or(ToVec(current.getOrigin()));
        Quat rotation = b.moveRotation.value_or(ToQuat(current.getRotation()));
        btTransform target = ToBt(position, glm::normalize(rotation)) * Offset(b.com);
        b.movePosition.reset();
        b.moveRotation.reset();
        if (b.kinematic) {
            b.motion.pose = target;  // Bullet moves it there during the step, with the velocity that takes
        } else {
            b.body->setWorldTransform(target);
            b.body->setInterpolationWorldTransform(target);
        }
        b.body->activate(true);
        b.moved = true;
    }
}

void PhysicsWorld::SyncCollider(ColliderEntry& e) {
    Collider& c = *e.collider;
    if (!ChainIntact(e)) Reattach(e);
    Transform& t = *c.transform();
    const Mat4& m = t.localToWorldMatrix();
    bool moved = m != e.seenMatrix || c.center != e.appliedCenter;
    ColliderShape shape = c.LocalShape();
    if (moved) {
        e.seenMatrix = m;
        e.appliedCenter = c.center;
        UpdatePose(e, true);
    }
    if (shape != e.localShape || moved) {
        Vec3 scale = t.lossyScale();
        if (shape != e.localShape || scale != e.builtScale) {
            e.localShape = shape;
            RebuildShape(e, scale);
        }
    }
    if (c.isTrigger != e.trigger) {
        Detach(e);
        e.trigger = c.isTrigger;
        Attach(e);
        MarkChanged(e);
    }
}

void PhysicsWorld::SyncTransforms() {
    for (auto& b : bodies_) SyncBody(*b);
    for (auto& e : colliders_) SyncCollider(*e);
    fresh_.clear();
    freshBodies_.clear();
}

void PhysicsWorld::SyncFresh() {
    if (autoSyncTransforms) {
        SyncTransforms();
        return;
    }
    for (BodyEntry* b : freshBodies_) SyncBody(*b);
    for (ColliderEntry* e : fresh_) SyncCollider(*e);
    fresh_.clear();
    freshBodies_.clear();
}

// ---- the step -------------------------------------------------------------------------------------

void PhysicsWorld::Step(float fixedDeltaTime) {
    if (delivering_) {
        Log::Error("PhysicsWorld::Step: called from a physics event handler; the step is skipped");
        return;
    }
    using Clock = std::chrono::steady_clock;
    stats_ = {};
    auto t0 = Clock::now();
    SyncTransforms();
    // The query tree never runs Bullet's own pair pass, so it gets that pass's upkeep here.
    btDbvt& tree = backend_->queryBroadphase.m_sets[0];
    tree.optimizeIncremental(1 + tree.m_leaves / 100);
    for (auto& b : bodies_) {
        if (b->kinematic) continue;
        b->impactVelocity = b->body->getLinearVelocity();
        b->impactAngular = b->body->getAngularVelocity();
    }
    auto t1 = Clock::now();
    backend_->sim.stepSimulation(fixedDeltaTime, 0, fixedDeltaTime);
    auto t2 = Clock::now();
    WriteBack();
    auto t3 = Clock::now();
    UpdatePairs();
    auto t4 = Clock::now();
    Deliver();
    auto t5 = Clock::now();
    stats_.syncMs = Ms(t0, t1);
    stats_.simulateMs = Ms(t1, t2);
    stats_.writeBackMs = Ms(t2, t3);
    stats_.contactsMs = Ms(t3, t4);
    stats_.deliverMs = Ms(t4, t5);
    stats_.activePairs = int(pairs_.size());
}

void PhysicsWorld::WriteBack() {
    for (auto& owned : bodies_) {
        BodyEntry& b = *owned;
        btRigidBody& body = *b.body;
        if (b.kinematic) {
            b.impactVelocity = body.getLinearVelocity();
            b.impactAngular = body.getAngularVelocity();
            if (!b.moved) continue;
        } else {
            if (body.isActive()) ++stats_.awakeBodies;
            if (body.getWorldTransform() == b.lastWritten && !b.moved) continue;
        }
        b.moved = false;
        b.lastWritten = body.getWorldTransform();
        btTransform pose = b.lastWritten * Offset(-b.com);
        Transform& t = *b.rb->transform();
        t.SetPositionAndRotation(ToVec(pose.getOrigin()), ToQuat(pose.getRotation()));
        b.seenMatrix = t.localToWorldMatrix();
        for (ColliderEntry* e : b.colliders) {
            e->seenMatrix = e->collider->transform()->localToWorldMatrix();
            UpdatePose(*e, false);
        }
    }
}

void PhysicsWorld::UpdatePairs() {
    Backend& be = *backend_;
    std::sort(changed_.begin(), changed_.end(),
              [](const ColliderEntry* x, const ColliderEntry* y) { return x->id < y->id; });
    be.found.clear();
    for (ColliderEntry* c : changed_) {
        if (Gone(*c)) continue;
        be.Candidates(c->aabbMin, c->aabbMax);
        for (ColliderEntry* d : be.candidates) {
            if (d == c) continue;
            if (d->changedStep == stepIndex_ && d->id < c->id) continue;  // d's own pass tested this pair
            if (!Eligible(*c, *d) || Gone(*d)) continue;
            if (!TightOverlap(c->aabbMin, c->aabbMax, d->aabbMin, d->aabbMax)) continue;
            ActivePair p;
            p.a = c->id < d->id ? c : d;
            p.b = c->id < d->id ? d : c;
            p.trigger = c->trigger || d->trigger;
            PairProbe probe(&p.a->query, p.trigger ? nullptr : &p.contacts);
            be.query.contactPairTest(&p.a->query, &p.b->query, probe);
            ++stats_.pairTests;
            if (!probe.overlap) continue;
            p.contactCount = uint8_t(probe.count);
            if (!p.trigger && p.contactCount > 0) {
                Vec3 at = p.contacts[0].point;
                auto velocityAt = [&at](const ColliderEntry& e) {
                    if (!e.body) return Vec3(0.f);
                    const BodyEntry& b = *e.body;
                    Vec3 arm = at - ToVec(b.body->getCenterOfMassPosition());
                    return ToVec(b.impactVelocity) + glm::cross(ToVec(b.impactAngular), arm);
                };
                p.relativeVelocity = velocityAt(*p.a) - velocityAt(*p.b);
            }
            be.found.push_back(p);
        }
    }
    auto before = [](const ActivePair& x, const ActivePair& y) {
        return x.lo() != y.lo() ? x.lo() < y.lo() : x.hi() < y.hi();
    };
    // Sort small keys, then lay the pairs out once in that order.
    be.keys.clear();
    for (size_t k = 0; k < be.found.size(); ++k)
        be.keys.push_back({be.found[k].lo(), be.found[k].hi(), uint32_t(k)});
    std::sort(be.keys.begin(), be.keys.end(), [](const Backend::Key& x, const Backend::Key& y) {
        return x.lo != y.lo ? x.lo < y.lo : x.hi < y.hi;
    });
    be.sortedFound.clear();
    for (const Backend::Key& k : be.keys) be.sortedFound.push_back(be.found[k.index]);
    be.found.swap(be.sortedFound);

    events_.clear();
    eventContacts_.clear();
    auto emit = [this](PairEvent::Kind kind, const ActivePair& p) {
        PairEvent& ev = events_.emplace_back();
        ev.kind = kind;
        ev.trigger = p.trigger;
        ev.a = p.a->collider;
        ev.b = p.b->collider;
        ev.serialA = p.a->serial;
        ev.serialB = p.b->serial;
        ev.bodyA = p.a->body ? p.a->body->rb : nullptr;
        ev.bodyB = p.b->body ? p.b->body->rb : nullptr;
        if (kind != PairEvent::Kind::Exit && !p.trigger) {
            ev.firstContact = uint32_t(eventContacts_.size());
            ev.contactCount = p.contactCount;
            eventContacts_.insert(eventContacts_.end(), p.contacts.begin(),
                                  p.contacts.begin() + p.contactCount);
            ev.relativeVelocity = p.relativeVelocity;
        }
    };
    be.merged.clear();
    size_t i = 0, j = 0;
    while (i < pairs_.size() || j < be.found.size()) {
        bool takeOld = j == be.found.size() || (i < pairs_.size() && before(pairs_[i], be.found[j]));
        bool takeNew = i == pairs_.size() || (j < be.found.size() && before(be.found[j], pairs_[i]));
        if (takeOld) {
            ActivePair& p = pairs_[i++];
            if (Gone(*p.a) || Gone(*p.b)) {
                --p.a->pairCount;
                --p.b->pairCount;
                continue;
            }
            if (p.a->changedStep != stepIndex_ && p.b->changedStep != stepIndex_) {
                be.merged.push_back(p);  // neither moved nor changed: the last test still holds
                emit(PairEvent::Kind::Stay, p);
                continue;
            }
            emit(PairEvent::Kind::Exit, p);
            --p.a->pairCount;
            --p.b->pairCount;
        } else if (takeNew) {
            ActivePair& p = be.found[j++];
            ++p.a->pairCount;
            ++p.b->pairCount;
            be.merged.push_back(p);
            emit(PairEvent::Kind::Enter, p);
        } else {
            ActivePair& old = pairs_[i++];
            ActivePair& now = be.found[j++];
            if (old.trigger != now.trigger) {
                emit(PairEvent::Kind::Exit, old);
                emit(PairEvent::Kind::Enter, now);
            } else {
                emit(PairEvent::Kind::Stay, now);
            }
            be.merged.push_back(now);
        }
    }
    pairs_.swap(be.merged);
    changed_.clear();
    ++stepIndex_;
}

void PhysicsWorld::Deliver() {
    delivering_ = true;
    Collision collision;
    std::vector<Ref<Component>> targets;
    for (size_t n = 0; n < events_.size(); ++n) {
        const PairEvent& ev = events_[n];
        // Handlers may destroy, disable or deactivate anything: the pair goes once either collider has.
        uint64_t checkedAt = departures_ - 1;
        auto stillThere = [&]() {
            if (departures_ != checkedAt) {
                for (int k = 0; k < 2; ++k) {
                    Collider* c = (k == 0 ? ev.a : ev.b).get();
                    if (!c || !c->entry_ || c->entry_->serial != (k == 0 ? ev.serialA : ev.serialB))
                        return false;
                }
                checkedAt = departures_;
            }
            // Nothing left the world since the check, so both pointers are still good.
            return !ev.a.get()->markedForDestroy() && !ev.b.get()->markedForDestroy();
        };
        for (int side = 0; side < 2; ++side) {
            if (!stillThere()) break;
            Collider* self = side == 0 ? ev.a.get() : ev.b.get();
            Collider* other = side == 0 ? ev.b.get() : ev.a.get();
            const Ref<Rigidbody>& selfBody = side == 0 ? ev.bodyA : ev.bodyB;
            targets.clear();
            for (auto& c : self->gameObject()->components()) targets.emplace_back(c.get());
            if (Rigidbody* rb = selfBody.get(); rb && rb->gameObject() != self->gameObject())
                for (auto& c : rb->gameObject()->components()) targets.emplace_back(c.get());
            if (!ev.trigger) {
                float sign = side == 0 ? 1.f : -1.f;
                collision.collider = other;
                collision.rigidbody = side == 0 ? ev.bodyB : ev.bodyA;
                collision.thisCollider = self;
                collision.relativeVelocity = ev.relativeVelocity * sign;
                collision.contacts.assign(eventContacts_.begin() + ev.firstContact,
                                          eventContacts_.begin() + ev.firstContact + ev.contactCount);
                for (ContactPoint& cp : collision.contacts) cp.normal *= sign;
            }
            for (const Ref<Component>& target : targets) {
                if (!stillThere()) break;
                Component* c = target.get();
                if (!c || !c->isActiveAndEnabled()) continue;
                switch (ev.kind) {
                    case PairEvent::Kind::Enter:
                        ev.trigger ? c->OnTriggerEnter(*other) : c->OnCollisionEnter(collision);
                        break;
                    case PairEvent::Kind::Stay:
                        ev.trigger ? c->OnTriggerStay(*other) : c->OnCollisionStay(collision);
                        break;
                    case PairEvent::Kind::Exit:
                        ev.trigger ? c->OnTriggerExit(*other) : c->OnCollisionExit(collision);
                        break;
                }
            }
        }
    }
    events_.clear();
    delivering_ = false;
}

// ---- queries --------------------------------------------------------------------------------------

namespace {

struct ClosestRay final : btCollisionWorld::ClosestRayResultCallback {
    const QueryFilter& filter;
    ClosestRay(const btVector3& from, const btVector3& to, const QueryFilter& f)
        : ClosestRayResultCallback(from, to), filter(f) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        return Accepts(*EntryOf(static_cast<const btCollisionObject*>(proxy->m_clientObject)), filter);
    }
};

}  // namespace

bool PhysicsWorld::Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit, float maxDistance,
                           const QueryFilter& filter) {
    float length = glm::length(direction);
    if (!(length > 0.f) || !std::isfinite(length)) {
        Log::ErrorOnce("PhysicsWorld::Raycast.direction",
                       "PhysicsWorld::Raycast: the direction is zero or not finite");
        return false;
    }
    float distance = std::min(maxDistance, kRayLimit);
    if (!(distance > 0.f)) return false;
    SyncFresh();
    Vec3 unit = direction / length;
    btVector3 from = ToBt(origin), to = ToBt(origin + unit * distance);
    ClosestRay ray(from, to, filter);
    backend_->query.rayTest(from, to, ray);
    if (!ray.hasHit()) return false;
    const ColliderEntry& e = *EntryOf(ray.m_collisionObject);
    hit.collider = e.collider;
    hit.rigidbody = e.body ? e.body->rb : nullptr;
    hit.point = ToVec(ray.m_hitPointWorld);
    btVector3 n = ray.m_hitNormalWorld;
    hit.normal = n.length2() > 0 ? ToVec(n.normalized()) : Vec3(0.f);
    hit.distance = float(ray.m_closestHitFraction) * distance;
    return true;
}

namespace {

std::vector<Collider*> Overlap(Backend& be, btCollisionShape& shape, const btTransform& pose,
                               const QueryFilter& filter) {
    btCollisionObject probe;
    probe.setCollisionShape(&shape);
    probe.setWorldTransform(pose);
    btVector3 min, max;
    shape.getAabb(pose, min, max);
    be.Candidates(min, max);
    std::vector<ColliderEntry*> hits;
    for (ColliderEntry* e : be.candidates) {
        if (!Accepts(*e, filter) || !TightOverlap(min, max, e->aabbMin, e->aabbMax)) continue;
        PairProbe test(&probe, nullptr);
        be.query.contactPairTest(&probe, &e->query, test);
        if (test.overlap) hits.push_back(e);
    }
    std::sort(hits.begin(), hits.end(),
              [](const ColliderEntry* x, const ColliderEntry* y) { return x->id < y->id; });
    std::vector<Collider*> out;
    out.reserve(hits.size());
    for (ColliderEntry* e : hits) out.push_back(e->collider);
    return out;
}

}  // namespace

std::vector<Collider*> PhysicsWorld::OverlapSphere(const Vec3& center, float radius,
                                                   const QueryFilter& filter) {
    SyncFresh();
    btSphereShape sphere(std::max(std::abs(radius), kMinExtent));
    return Overlap(*backend_, sphere, ToBt(center, Quat(1, 0, 0, 0)), filter);
}

std::vector<Collider*> PhysicsWorld::OverlapBox(const Vec3& center, const Vec3& halfExtents,
                                                const Quat& rotation, const QueryFilter& filter) {
    SyncFresh();
    auto box = MakeBox(halfExtents);
    return Overlap(*backend_, *box, ToBt(center, glm::normalize(rotation)), filter);
}

}  // namespace wy
