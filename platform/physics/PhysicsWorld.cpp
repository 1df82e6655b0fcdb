#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <chrono>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/physics/PhysicsInternal.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"

namespace wy {
namespace physics {
namespace {

struct Waker final : btBroadphaseAabbCallback {
    bool process(const btBroadphaseProxy* proxy) override {
        auto* object = static_cast<btCollisionObject*>(proxy->m_clientObject);
        if (auto* body = btRigidBody::upcast(object); body && !body->isStaticOrKinematicObject())
            body->activate(true);
        return true;
    }
};

// Field values as last applied; NaN matches NaN, so a bad value is not applied again every step.
bool Same(float a, float b) {
    return a == b || (std::isnan(a) && std::isnan(b));
}

BodyFields FieldsOf(BodyEntry& b) {
    const Rigidbody& rb = *b.rb;
    return {&rb, &b, rb.mass, rb.drag, rb.angularDrag, rb.isKinematic, rb.useGravity};
}

ColliderFields FieldsOf(ColliderEntry& e) {
    const Collider& c = *e.collider;
    return {&c, &e, c.LocalShape(), c.material, c.center, c.isTrigger};
}

bool Differs(const BodyFields& f) {
    const Rigidbody& rb = *f.rb;
    return rb.isKinematic != f.kinematic || rb.useGravity != f.gravity || !Same(rb.mass, f.mass) ||
           !Same(rb.drag, f.drag) || !Same(rb.angularDrag, f.angularDrag);
}

bool Differs(const ColliderFields& f) {
    const Collider& c = *f.collider;
    return c.isTrigger != f.trigger || c.center != f.center || c.material != f.material ||
           c.LocalShape() != f.shape;
}

// Puts the entry in the list or takes it out, as `listed` says; it keeps its place in `slot`, so taking
// it out moves the last entry into its place.
template <class Entry>
void KeepListed(std::vector<Entry*>& list, Entry& e, size_t Entry::*slot, bool listed) {
    if (listed == (e.*slot != size_t(-1))) return;
    if (listed) {
        e.*slot = list.size();
        list.push_back(&e);
        return;
    }
    Entry* last = list.back();
    list[e.*slot] = last;
    last->*slot = e.*slot;
    list.pop_back();
    e.*slot = size_t(-1);
}

template <class Fields, class Entry>
void AddFields(std::vector<Fields>& list, Entry& e) {
    e.fieldSlot = list.size();
    list.push_back(FieldsOf(e));
}

template <class Fields, class Entry>
void RemoveFields(std::vector<Fields>& list, Entry& e) {
    size_t i = e.fieldSlot;
    list[i] = list.back();
    list[i].entry->fieldSlot = i;
    list.pop_back();
}

double Ms(std::chrono::steady_clock::time_point from, std::chrono::steady_clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

}  // namespace
}  // namespace physics

using namespace physics;

PhysicsWorld::PhysicsWorld(Scene& scene) : scene_(scene), backend_(std::make_unique<Backend>()) {
    backend_->sim.setGravity(ToBt(gravity_));
    SetSettings(settings_);
    scene_.SetPhysics(this);
}

void PhysicsWorld::SetSettings(const PhysicsSettings& settings) {
    settings_ = settings;
    btContactSolverInfo& info = backend_->sim.getSolverInfo();
    info.m_numIterations = settings.solverIterations;
    info.m_linearSlop = settings.contactSlop;
    for (auto& b : bodies_) b->body->setSleepingThresholds(settings.sleepLinear, settings.sleepAngular);
}

PhysicsWorld::~PhysicsWorld() {
    if (scene_.physics() == this) scene_.SetPhysics(nullptr);
    // Services go after the scene's objects, so nothing should be left; let go of whatever is.
    for (auto& e : colliders_) {
        e->collider->entry_ = nullptr;
        e->collider->world_ = nullptr;
        backend_->UpdateMeet(*e, true);
        if (e->staticObject) backend_->sim.removeCollisionObject(e->staticObject.get());
        backend_->query.removeCollisionObject(&e->query);
    }
    for (auto& b : bodies_) {
        b->rb->entry_ = nullptr;
        b->rb->world_ = nullptr;
        if (b->inWorld) backend_->sim.removeRigidBody(b->body.get());
    }
    for (auto& w : watches_) w->transform->SetWatcher(nullptr);
    colliders_.clear();
    bodies_.clear();
}

// ---- watched transforms ---------------------------------------------------------------------------

TransformWatch& PhysicsWorld::WatchOf(Transform& t) {
    if (auto* w = dynamic_cast<TransformWatch*>(t.watcher()); w && w->owner == this) return *w;
    auto owned = std::make_unique<TransformWatch>();
    owned->owner = this;
    owned->moved = &movedWatches_;
    owned->transform = &t;
    t.SetWatcher(owned.get());
    return watches_.Add(std::move(owned));
}

void PhysicsWorld::ReleaseWatch(TransformWatch& w, bool hooksRan) {
    if (!w.bodies.empty() || !w.colliders.empty()) return;
    // Without hooks the transform may be gone already: leave it alone, and keep the watch it may still call.
    if (hooksRan) w.transform->SetWatcher(nullptr);
    std::unique_ptr<TransformWatch> owned = watches_.Remove(w);
    (hooksRan ? retiredWatches_ : orphanedWatches_).push_back(std::move(owned));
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

void PhysicsWorld::MarkChanged(ColliderEntry& e, Change change) {
    if (e.changedStep == stepIndex_) {
        e.changes |= change;
        return;
    }
    e.changedStep = stepIndex_;
    e.changes = change;
    changed_.push_back(&e);
}

// ---- registration ---------------------------------------------------------------------------------

void PhysicsWorld::Register(Collider& c) {
    if (c.entry_) return;
    auto owned = std::make_unique<ColliderEntry>();
    ColliderEntry& e = *owned;
    e.collider = &c;
    e.transform = c.transform();
    e.id = c.creationIndex();
    e.serial = nextSerial_++;
    c.entry_ = &e;
    c.world_ = this;
    Transform* t = c.transform();
    e.watch = &WatchOf(*t);
    e.watch->colliders.push_back(&e);
    e.localShape = c.LocalShape();
    e.trigger = c.isTrigger;
    e.material = c.material;
    e.appliedCenter = c.center;
    e.seenMatrix = t->localToWorldMatrix();
    e.seenVersion = t->version();
    e.builtScale = t->lossyScale();
    e.shape = MakeShape(e.localShape, e.builtScale, backend_->boxPool);
    e.shape->setUserPointer(&e);  // the contact recorder finds the collider from Bullet's shape
    e.pose = ColliderPose(c);
    e.shape->getAabb(e.pose, e.aabbMin, e.aabbMax);
    e.query.setCollisionShape(e.shape.get());
    e.query.setWorldTransform(e.pose);
    e.query.setUserPointer(&e);
    backend_->query.addCollisionObject(&e.query);
    colliders_.Add(std::move(owned));
    e.pending = &backend_->pendingColliders;
    AddFields(backend_->colliderFields, e);
    e.body = ResolveBody(e);
    Attach(e);
    MarkChanged(e);
    UpdateExactOwned(e);
    fresh_.push_back(&e);
}

void PhysicsWorld::UpdateExactOwned(ColliderEntry& e, bool leaving) {
    KeepListed(exactOwned_, e, &ColliderEntry::exactSlot, !leaving && (e.trigger || !IsBox(e)));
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
            b.solids.clear();
            b.needsRebuild = true;
            b.Pend();
        }
        e->body = nullptr;
    }
    Detach(*e);
    backend_->query.removeCollisionObject(&e->query);
    if (e->changedStep == stepIndex_) std::erase(changed_, e);
    UpdateExactOwned(*e, true);
    backend_->UpdateMeet(*e, true);
    std::erase(fresh_, e);
    std::erase(e->watch->colliders, e);
    ReleaseWatch(*e->watch, hooksRan);
    if (e->pendingListed) std::erase(backend_->pendingColliders, e);
    RemoveFields(backend_->colliderFields, *e);
    std::unique_ptr<ColliderEntry> owned = colliders_.Remove(*e);
    if (e->pairCount > 0) {
        // A level leaving takes thousands of colliders at once: their pairs go in one pass, not one each.
        e->departed = true;
        e->collider = nullptr;
        departed_.push_back(std::move(owned));
    }
}

void PhysicsWorld::DropDepartedPairs() {
    if (departed_.empty()) return;
    std::erase_if(pairs_, [](ActivePair& p) {
        if (!p.a->departed && !p.b->departed) return false;
        --p.a->pairCount;
        --p.b->pairCount;
        return true;
    });
    departed_.clear();
}

void PhysicsWorld::Register(Rigidbody& rb) {
    if (rb.entry_) return;
    auto owned = std::make_unique<BodyEntry>();
    BodyEntry& b = *owned;
    b.rb = &rb;
    b.transform = rb.transform();
    b.id = rb.creationIndex();
    rb.entry_ = &b;
    rb.world_ = this;
    Transform* t = rb.transform();
    b.watch = &WatchOf(*t);
    b.watch->bodies.push_back(&b);
    b.seenMatrix = t->localToWorldMatrix();
    b.seenVersion = t->version();
    b.motion.pose = TransformFrame(*t);
    btRigidBody::btRigidBodyConstructionInfo info(0, &b.motion, &backend_->empty);
    b.body = backend_->bodyPool.Make(info);
    b.body->setSleepingThresholds(settings_.sleepLinear, settings_.sleepAngular);
    b.body->setUserPointer(&b);
    b.kinematic = rb.isKinematic;
    b.mass = rb.mass;
    b.useGravity = rb.useGravity;
    b.lastWritten = b.motion.pose;
    bodies_.Add(std::move(owned));
    b.pending = &backend_->pendingBodies;
    AddFields(backend_->bodyFields, b);
    if (!b.kinematic) ListDynamic(b, true);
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
    if (!b->kinematic) ListDynamic(*b, false);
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
            e->Pend();
            MarkChanged(*e);
        }
    }
    if (b->inWorld) {
        WakeAround(*b->body);
        backend_->sim.removeRigidBody(b->body.get());
    }
    std::erase(freshBodies_, b);
    if (b->listedMoving) std::erase(movingBodies_, b);
    std::erase(b->watch->bodies, b);
    ReleaseWatch(*b->watch, hooksRan);
    if (b->pendingListed) std::erase(backend_->pendingBodies, b);
    RemoveFields(backend_->bodyFields, *b);
    bodies_.Remove(*b);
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
    e.heardEverywhere = 0;  // another body may bring other listeners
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
    if (dynamic_.empty()) return;  // a level moving into place has nothing to wake
    FlushSimAabbs();
    btVector3 min, max;
    object.getCollisionShape()->getAabb(object.getWorldTransform(), min, max);
    btVector3 pad(0.05f, 0.05f, 0.05f);
    // Only dynamic bodies wake. While they are few (a level sliding in past a few loose bricks) their
    // broadphase boxes are tested directly: the same boxes and test the broadphase's search would use.
    constexpr size_t kFewDynamic = 32;
    if (dynamic_.size() <= kFewDynamic) {
        const btDbvtVolume bounds = btDbvtVolume::FromMM(min - pad, max + pad);
        for (BodyEntry* b : dynamic_) {
            auto* proxy = static_cast<btDbvtProxy*>(b->body->getBroadphaseHandle());
            if (proxy && proxy->leaf && Intersect(proxy->leaf->volume, bounds)) b->body->activate(true);
        }
        return;
    }
    Waker waker;
    backend_->simBroadphase.aabbTest(min - pad, max + pad, waker);
}

// Bullet's broadphase pairs matter only to a dynamic body: without one, a moved object is only marked.
void PhysicsWorld::UpdateSimAabb(btCollisionObject& object) {
    if (!dynamic_.empty()) {
        FlushSimAabbs();
        // Each placed object searches both broadphase trees for partners, where only a dynamic body could
        // be one; past a few dozen in a step (a level built or sliding in), the step's broadphase pass
        // meets them all at once, tree against tree.
        if (object.isStaticOrKinematicObject() && ++placedSinceStep_ == kPlacedBeforeTreePass)
            backend_->simBroadphase.m_deferedcollide = true;
        backend_->sim.updateSingleAabb(&object);
        return;
    }
    object.setUserIndex3(1);
    simAabbsStale_ = true;
}

void PhysicsWorld::FlushSimAabbs() {
    if (!simAabbsStale_) return;
    simAabbsStale_ = false;
    btCollisionObjectArray& objects = backend_->sim.getCollisionObjectArray();
    for (int i = 0; i < objects.size(); ++i) {
        if (objects[i]->getUserIndex3() != 1) continue;
        objects[i]->setUserIndex3(0);
        backend_->sim.updateSingleAabb(objects[i]);
    }
}

// With no dynamic body Bullet's step would only carry kinematic bodies to where they were sent: done here,
// for the bodies that were sent (their velocity is what the move takes, and zero again a step later).
void PhysicsWorld::StepKinematics(float fixedDeltaTime) {
    size_t kept = 0;
    for (BodyEntry* b : movingBodies_) {
        btRigidBody& body = *b->body;
        if (!b->kinematic || !b->inWorld) {
            b->listedMoving = false;
            continue;
        }
        body.saveKinematicState(fixedDeltaTime);
        UpdateSimAabb(body);
        bool stillMoving = !body.getLinearVelocity().isZero() || !body.getAngularVelocity().isZero();
        if (stillMoving || b->moved)
            movingBodies_[kept++] = b;
        else
            SettleKinematic(*b);
    }
    movingBodies_.resize(kept);
}

// A kinematic body that has stopped sleeps at once (Bullet would wait two seconds, updating its bounds each
// step meanwhile); it pushes nothing while it stands, and a move or teleport wakes it.
void PhysicsWorld::SettleKinematic(BodyEntry& b) {
    b.listedMoving = false;
    if (b.kinematic && b.inWorld) b.body->setActivationState(ISLAND_SLEEPING);
}

// After Bullet's own step: what it moved this step keeps a velocity until the next.
void PhysicsWorld::KeepMovedBodies() {
    size_t kept = 0;
    for (BodyEntry* b : movingBodies_) {
        if (b->moved && b->kinematic)
            movingBodies_[kept++] = b;
        else
            SettleKinematic(*b);
    }
    movingBodies_.resize(kept);
}

void PhysicsWorld::ListDynamic(BodyEntry& b, bool dynamic) {
    KeepListed(dynamic_, b, &BodyEntry::dynamicSlot, dynamic);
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
    Transform& t = *b.transform;
    if (t.version() != b.seenVersion) {
        const Mat4& m = t.localToWorldMatrix();
        b.seenVersion = t.version();
        if (m != b.seenMatrix) {
            b.seenMatrix = m;
            TeleportBody(b);
        }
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
        backend_->sim.Touch(*b.body);
        if (b.kinematic && !b.listedMoving) {
            b.listedMoving = true;
            movingBodies_.push_back(&b);
        }
        b.moved = true;
    }
}

void PhysicsWorld::SyncCollider(ColliderEntry& e) {
    Collider& c = *e.collider;
    Transform& t = *e.transform;
    bool moved = c.center != e.appliedCenter;
    if (e.orphan || t.version() != e.seenVersion) {
        if (!ChainIntact(e)) Reattach(e);
        const Mat4& m = t.localToWorldMatrix();
        e.seenVersion = t.version();
        if (m != e.seenMatrix) {
            e.seenMatrix = m;
            moved = true;
        }
    }
    ColliderShape shape = c.LocalShape();
    if (moved) {
        e.appliedCenter = c.center;
        UpdatePose(e, true);
    }
    if (shape != e.localShape || moved) {
        Vec3 scale = t.lossyScale();
        if (shape != e.localShape || scale != e.builtScale) {
            e.localShape = shape;
            RebuildShape(e, scale);
            UpdateExactOwned(e);
        }
    }
    if (c.isTrigger != e.trigger) {
        Detach(e);
        e.trigger = c.isTrigger;
        Attach(e);
        MarkChanged(e);
        UpdateExactOwned(e);
    }
    if (c.material != e.material) {
        e.material = c.material;
        ApplyMaterial(e);
    }
}

void PhysicsWorld::SyncTransforms() {
    bodiesToSync_.clear();
    collidersToSync_.clear();
    auto addBody = [this](BodyEntry* b) {
        if (b->listed) return;
        b->listed = true;
        bodiesToSync_.push_back(b);
    };
    auto addCollider = [this](ColliderEntry* e) {
        if (e->listed) return;
        e->listed = true;
        collidersToSync_.push_back(e);
    };
    // What moved told its watch; the rest of a transform is not looked at.
    for (TransformWatch* w : movedWatches_) {
        w->listed = false;
        for (BodyEntry* b : w->bodies) addBody(b);
        for (ColliderEntry* e : w->colliders) addCollider(e);
    }
    movedWatches_.clear();
    retiredWatches_.clear();
    for (BodyEntry* b : freshBodies_) addBody(b);
    for (ColliderEntry* e : fresh_) addCollider(e);
    Backend& be = *backend_;
    for (BodyEntry* b : be.pendingBodies) {
        b->pendingListed = false;
        addBody(b);
    }
    be.pendingBodies.clear();
    for (ColliderEntry* e : be.pendingColliders) {
        e->pendingListed = false;
        addCollider(e);
    }
    be.pendingColliders.clear();
    // A field write says only that some field somewhere changed, so after one every component's fields
    // are compared with what the last sync saw (only the components are read, a few ahead); with none
    // since the last sync there is nothing to compare.
    const uint64_t writes = fieldWrites.load(std::memory_order_relaxed);
    const bool written = writes != seenFieldWrites_;
    seenFieldWrites_ = writes;
#ifdef NDEBUG
    if (written) {
#else
    {  // debug builds compare anyway, to catch a field changed without counting as a write
#endif
        constexpr size_t kAhead = 8;
        for (size_t i = 0, n = be.bodyFields.size(); i < n; ++i) {
            if (i + kAhead < n) __builtin_prefetch(be.bodyFields[i + kAhead].rb);
            BodyFields& f = be.bodyFields[i];
            if (!Differs(f)) continue;
            WY_ASSERT(written, "a rigidbody field changed without counting as a write");
            f = FieldsOf(*f.entry);
            addBody(f.entry);
        }
        for (size_t i = 0, n = be.colliderFields.size(); i < n; ++i) {
            if (i + kAhead < n) __builtin_prefetch(be.colliderFields[i + kAhead].collider);
            ColliderFields& f = be.colliderFields[i];
            if (!Differs(f)) continue;
            WY_ASSERT(written, "a collider field changed without counting as a write");
            f = FieldsOf(*f.entry);
            addCollider(f.entry);
        }
    }
    // In the registry's order, as when every entry was visited.
    std::sort(bodiesToSync_.begin(), bodiesToSync_.end(),
              [](const BodyEntry* x, const BodyEntry* y) { return x->index < y->index; });
    std::sort(collidersToSync_.begin(), collidersToSync_.end(),
              [](const ColliderEntry* x, const ColliderEntry* y) { return x->index < y->index; });
    for (BodyEntry* b : bodiesToSync_) {
        b->listed = false;
        SyncBody(*b);
    }
    for (ColliderEntry* e : collidersToSync_) {
        e->listed = false;
        SyncCollider(*e);
    }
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
    placedSinceStep_ = 0;
    auto t0 = Clock::now();
    DropDepartedPairs();
    SyncTransforms();
    // The query tree never runs Bullet's own pair pass, so it gets that pass's upkeep here, every step:
    // a tree built leaf by leaf as a level loads is refined while it stands, ready for its collapse.
    btDbvt& tree = backend_->queryBroadphase.m_sets[0];
    tree.optimizeIncremental(1 + tree.m_leaves / 100);
    bool simulate = !dynamic_.empty();
    if (simulate) {
        for (BodyEntry* b : dynamic_) {
            b->impactVelocity = b->body->getLinearVelocity();
            b->impactAngular = b->body->getAngularVelocity();
        }
    }
    auto t1 = Clock::now();
    if (simulate) {
        btDbvtBroadphase& broadphase = backend_->simBroadphase;
        if (broadphase.m_deferedcollide) {
            // What came or moved while nothing simulated, or a crowd placed at once, meets the trees once,
            // tree against tree.
            broadphase.calculateOverlappingPairs(&backend_->simDispatcher);
            broadphase.m_deferedcollide = false;
        }
        FlushSimAabbs();
        int startPasses = backend_->sim.startPasses;
        backend_->sim.stepSimulation(fixedDeltaTime, 0, fixedDeltaTime);
        stats_.bulletStartPass = backend_->sim.startPasses != startPasses;
        backend_->sim.EndOfStepPass();
        KeepMovedBodies();
    } else {
        // Nothing to simulate (a level sliding into place, a yard standing still): no pair of Bullet's
        // matters, so only the kinematic moves are carried out.
        StepKinematics(fixedDeltaTime);
        // The broadphase's own upkeep still runs, so its trees are as good when bodies come loose; what is
        // added meanwhile (a level being built) is not searched one by one but with the trees at once.
        backend_->simBroadphase.m_deferedcollide = true;
        backend_->simBroadphase.calculateOverlappingPairs(&backend_->simDispatcher);
        backend_->sim.SkipEndOfStepPass();
    }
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

// Only what can have moved: the dynamic bodies and the kinematic ones sent somewhere.
void PhysicsWorld::WriteBack() {
    for (BodyEntry* b : movingBodies_) WriteBack(*b);
    for (BodyEntry* b : dynamic_) WriteBack(*b);
}

void PhysicsWorld::WriteBack(BodyEntry& b) {
    btRigidBody& body = *b.body;
    if (b.kinematic) {
        if (!b.moved) return;
    } else {
        if (body.isActive()) ++stats_.awakeBodies;
        if (body.getWorldTransform() == b.lastWritten && !b.moved) return;
    }
    b.moved = false;
    b.lastWritten = body.getWorldTransform();
    btTransform pose = b.lastWritten * Offset(-b.com);
    Transform& t = *b.transform;
    // No notice of this write for the body's own transform: the body and the colliders on it (all of
    // them its own) are brought up to date below, so the next sync has nothing there to look at.
    TransformWatcher* watcher = t.watcher();
    t.SetWatcher(nullptr);
    t.SetPositionAndRotation(ToVec(pose.getOrigin()), ToQuat(pose.getRotation()));
    t.SetWatcher(watcher);
    b.seenMatrix = t.localToWorldMatrix();
    b.seenVersion = t.version();
    for (ColliderEntry* e : b.colliders) {
        const Transform& ct = *e->transform;
        e->seenMatrix = ct.localToWorldMatrix();
        e->seenVersion = ct.version();
        // A solid one straight from Bullet's pose: it sits where it sat on the body.
        if (e->trigger)
            UpdatePose(*e, false);
        else
            MovePose(*e, pose * e->local);
    }
}

}  // namespace wy
