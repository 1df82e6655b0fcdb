#pragma once
// What PhysicsWorld's sources share: the Bullet worlds and the helpers more than one of them uses.
#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include <BulletCollision/CollisionDispatch/btBoxBoxDetector.h>

#include "platform/physics/PairKeySort.h"
#include "platform/physics/PhysicsEntries.h"
#include "platform/scene/Transform.h"

namespace wy::physics {

// Bullet rounds box edges by the margin in its distance tests; a small one keeps overlaps near exact.
inline constexpr float kBoxMargin = 0.001f;
inline constexpr float kMinExtent = 1e-4f;
// Flush faces come out of the distance test a few 1e-8 either side of zero; closer than this is touching.
inline constexpr float kTouching = 1e-5f;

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

inline ColliderEntry* EntryOf(const btCollisionObject* object) {
    return static_cast<ColliderEntry*>(object->getUserPointer());
}

// A solid box on a kinematic body meets only these: Bullet answers for dynamic boxes, and two kinematic
// solids are no pair. So it looks for them in a tree of their own, not among every collider.
inline bool MeetsKinematicBoxes(const ColliderEntry& e) {
    return !e.body || e.trigger || e.localShape.kind != ColliderShape::Kind::Box;
}

inline bool SearchesMeetTree(const ColliderEntry& e) {
    return e.body && e.body->kinematic && !e.trigger && e.localShape.kind == ColliderShape::Kind::Box;
}

struct MeetCollector final : btDbvt::ICollide {
    std::vector<ColliderEntry*>& out;
    explicit MeetCollector(std::vector<ColliderEntry*>& o) : out(o) {}
    void Process(const btDbvtNode* leaf) override { out.push_back(static_cast<ColliderEntry*>(leaf->data)); }
};

struct CandidateCollector final : btBroadphaseAabbCallback {
    std::vector<ColliderEntry*>& out;
    explicit CandidateCollector(std::vector<ColliderEntry*>& o) : out(o) {}
    bool process(const btBroadphaseProxy* proxy) override {
        out.push_back(EntryOf(static_cast<const btCollisionObject*>(proxy->m_clientObject)));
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
        Add(cp.m_normalWorldOnB, cp.getPositionWorldOnA(), cp.getPositionWorldOnB(), cp.getDistance(),
            w0->getCollisionObject() == a);
        return 0;
    }
    void Add(const btVector3& normalOnB, const btVector3& onA, const btVector3& onB, btScalar depth,
             bool firstIsA) {
        if (!(depth < -kTouching)) return;
        overlap = true;
        if (out && count < int(out->size())) {
            Vec3 normal = ToVec(normalOnB);
            if (!firstIsA) normal = -normal;
            Vec3 point = (ToVec(onA) + ToVec(onB)) * 0.5f;
            (*out)[size_t(count++)] = {point, normal, float(depth)};
        }
    }
};

// Hands the box-box detector's points straight to a probe, as Bullet's pair test would hand them on.
struct BoxPairResult final : btDiscreteCollisionDetectorInterface::Result {
    PairProbe& probe;
    explicit BoxPairResult(PairProbe& p) : probe(p) {}
    void setShapeIdentifiersA(int, int) override {}
    void setShapeIdentifiersB(int, int) override {}
    void addContactPoint(const btVector3& normalOnB, const btVector3& pointOnB, btScalar depth) override {
        btVector3 pointOnA = pointOnB + normalOnB * depth;
        probe.Add(normalOnB, pointOnA, pointOnB, depth, true);
    }
};

// The exact test of two colliders in the query world. Two boxes go to Bullet's box-box detector
// directly, with the points its pair test would give; that test makes and frees an algorithm and a
// contact cache on every call.
inline void ExactPairTest(btCollisionWorld& world, btCollisionObject& a, btCollisionObject& b,
                          PairProbe& probe) {
    const btCollisionShape* shapeA = a.getCollisionShape();
    const btCollisionShape* shapeB = b.getCollisionShape();
    if (shapeA->getShapeType() != BOX_SHAPE_PROXYTYPE || shapeB->getShapeType() != BOX_SHAPE_PROXYTYPE) {
        world.contactPairTest(&a, &b, probe);
        return;
    }
    // Bullet's box pair keeps no points for two objects that need no collision.
    if (!world.getDispatcher()->needsCollision(&a, &b)) return;
    btDiscreteCollisionDetectorInterface::ClosestPointInput input;
    input.m_maximumDistanceSquared = BT_LARGE_FLOAT;
    input.m_transformA = a.getWorldTransform();
    input.m_transformB = b.getWorldTransform();
    BoxPairResult result(probe);
    btBoxBoxDetector detector(static_cast<const btBoxShape*>(shapeA), static_cast<const btBoxShape*>(shapeB));
    detector.getClosestPoints(input, result, nullptr);
}

inline bool TightOverlap(const btVector3& amin, const btVector3& amax, const btVector3& bmin,
                         const btVector3& bmax) {
    return amin.x() <= bmax.x() && bmin.x() <= amax.x() && amin.y() <= bmax.y() && bmin.y() <= amax.y() &&
           amin.z() <= bmax.z() && bmin.z() <= amax.z();
}

// Whether the bounds lie wholly inside the box at `pose` (half extents `half`): a shape within them then
// overlaps the box as deep as its own size, so an exact test could only say yes.
inline bool BoundsInsideBox(const btTransform& pose, const btVector3& half, const btVector3& min,
                            const btVector3& max) {
    const btVector3 centre = (min + max) * btScalar(0.5) - pose.getOrigin();
    const btVector3 extent = (max - min) * btScalar(0.5);
    const btMatrix3x3& basis = pose.getBasis();
    for (int i = 0; i < 3; ++i) {
        const btVector3 axis = basis.getColumn(i);
        btScalar reach = btFabs(axis.dot(centre)) + btFabs(axis.x()) * extent.x() +
                         btFabs(axis.y()) * extent.y() + btFabs(axis.z()) * extent.z();
        if (!(reach < half[i] - kTouching)) return false;
    }
    return true;
}

inline btTransform ColliderPose(const Collider& c) {
    const Transform* t = c.transform();
    return ToBt(t->TransformPoint(c.center), t->rotation());
}

inline btTransform TransformFrame(const Transform& t) {
    return ToBt(t.position(), t.rotation());
}

inline btTransform Offset(const Vec3& v) {
    return btTransform(btQuaternion::getIdentity(), ToBt(v));
}

// A box shape's half extents kept above nothing, and its margin kept inside it.
inline Vec3 BoxHalfExtents(const Vec3& halfExtents) {
    return glm::max(glm::abs(halfExtents), Vec3(kMinExtent));
}
inline float BoxMargin(const Vec3& h) {
    return std::min(kBoxMargin, 0.5f * std::min({h.x, h.y, h.z}));
}

inline std::unique_ptr<btBoxShape> MakeBox(const Vec3& halfExtents) {
    Vec3 h = BoxHalfExtents(halfExtents);
    auto box = std::make_unique<btBoxShape>(ToBt(h));
    box->setMargin(BoxMargin(h));
    return box;
}

// A box from `boxes`, side by side with the others; other kinds from the heap.
inline ShapePtr MakeShape(const ColliderShape& s, const Vec3& scale, BlockPool<btBoxShape>& boxes) {
    Vec3 a = glm::abs(scale);
    auto pooledBox = [&boxes](const Vec3& halfExtents) {
        Vec3 h = BoxHalfExtents(halfExtents);
        auto box = boxes.Make(ToBt(h));
        box->setMargin(BoxMargin(h));
        return ShapePtr(box.release(), ShapeDelete{&boxes});
    };
    auto heap = [](btCollisionShape* shape) { return ShapePtr(shape, ShapeDelete{}); };
    switch (s.kind) {
        case ColliderShape::Kind::Box:
            return pooledBox(s.size * a * 0.5f);
        case ColliderShape::Kind::Sphere:
            return heap(
                new btSphereShape(std::max(std::abs(s.size.x) * std::max({a.x, a.y, a.z}), kMinExtent)));
        case ColliderShape::Kind::Capsule: {
            int axis = std::clamp(s.axis, 0, 2);
            float across = std::max(a[(axis + 1) % 3], a[(axis + 2) % 3]);
            float r = std::max(std::abs(s.size.x) * across, kMinExtent);
            float cylinder = std::max(0.f, std::abs(s.size.y) * a[axis] - 2.f * r);
            if (axis == 0) return heap(new btCapsuleShapeX(r, cylinder));
            if (axis == 2) return heap(new btCapsuleShapeZ(r, cylinder));
            return heap(new btCapsuleShape(r, cylinder));
        }
    }
    return pooledBox(Vec3(0.5f));
}

// A point of a solid pair as Bullet's narrow phase found it after the step; the normal points from
// `second` towards `first`.
struct SimContact {
    ColliderEntry* first = nullptr;
    ColliderEntry* second = nullptr;
    ContactPoint point;
};

inline bool IsBox(const ColliderEntry& e) {
    return e.localShape.kind == ColliderShape::Kind::Box;
}

// Whether `other`'s tight bounds lie inside the box collider `box`.
inline bool HoldsWhole(const ColliderEntry& box, const ColliderEntry& other) {
    if (!IsBox(box)) return false;
    const auto& shape = static_cast<const btBoxShape&>(*box.shape);
    return BoundsInsideBox(box.pose, shape.getHalfExtentsWithMargin(), other.aabbMin, other.aabbMax);
}

inline bool IsDynamic(const ColliderEntry& e) {
    return e.body && !e.body->kinematic && e.body->inWorld;
}

// Solid box pairs with a dynamic body: Bullet's own narrow phase after the step answers for them with the
// same box-box detector the exact test uses, so the event pass takes its points instead of testing again.
inline bool SimCovers(const ColliderEntry& a, const ColliderEntry& b) {
    return !a.trigger && !b.trigger && IsBox(a) && IsBox(b) && (IsDynamic(a) || IsDynamic(b));
}

// Runs Bullet's narrow phase once a step, after the step. The pass Bullet makes at the start of the next
// step then skips every pair whose two objects were not touched in between, since its answer is the same.
struct SimDispatcher final : btCollisionDispatcher {
    int pass = 0;  // the last end-of-step pass; a touched object carries pass + 1
    bool recording = false;
    std::vector<SimContact> contacts;

    explicit SimDispatcher(btCollisionConfiguration* config) : btCollisionDispatcher(config) {
        setNearCallback(&Near);
    }

    void Touch(btCollisionObject& o) const { o.setUserIndex2(pass + 1); }

    struct Recorder final : btManifoldResult {
        SimDispatcher& owner;
        Recorder(const btCollisionObjectWrapper* w0, const btCollisionObjectWrapper* w1, SimDispatcher& d)
            : btManifoldResult(w0, w1), owner(d) {}
        // The box collider whose shape Bullet is testing (a compound's child shape is its collider's own),
        // found without reading the body.
        static ColliderEntry* Box(const btCollisionObjectWrapper* w) {
            const btCollisionShape* shape = w->getCollisionShape();
            if (shape->getShapeType() != BOX_SHAPE_PROXYTYPE) return nullptr;
            return static_cast<ColliderEntry*>(shape->getUserPointer());
        }
        void addContactPoint(const btVector3& normalOnB, const btVector3& pointOnB, btScalar depth) override {
            if (depth < -kTouching) {
                bool swapped = m_manifoldPtr->getBody0() != m_body0Wrap->getCollisionObject();
                ColliderEntry* first = Box(swapped ? m_body1Wrap : m_body0Wrap);
                ColliderEntry* second = Box(swapped ? m_body0Wrap : m_body1Wrap);
                if (first && second) {
                    btVector3 pointOnA = pointOnB + normalOnB * depth;
                    owner.contacts.push_back(
                        {first,
                         second,
                         {ToVec((pointOnA + pointOnB) * 0.5f), ToVec(normalOnB), float(depth)}});
                }
            }
            btManifoldResult::addContactPoint(normalOnB, pointOnB, depth);
        }
    };

    static void Near(btBroadphasePair& pair, btCollisionDispatcher& dispatcher,
                     const btDispatcherInfo& info) {
        auto& self = static_cast<SimDispatcher&>(dispatcher);
        auto* o0 = static_cast<btCollisionObject*>(pair.m_pProxy0->m_clientObject);
        auto* o1 = static_cast<btCollisionObject*>(pair.m_pProxy1->m_clientObject);
        if (!dispatcher.needsCollision(o0, o1)) return;
        if (!self.recording && pair.m_algorithm && pair.m_internalTmpValue == self.pass &&
            o0->getUserIndex2() <= self.pass && o1->getUserIndex2() <= self.pass)
            return;  // the end-of-step pass ran this pair on these very poses
        btCollisionObjectWrapper w0(nullptr, o0->getCollisionShape(), o0, o0->getWorldTransform(), -1, -1);
        btCollisionObjectWrapper w1(nullptr, o1->getCollisionShape(), o1, o1->getWorldTransform(), -1, -1);
        if (!pair.m_algorithm)
            pair.m_algorithm = dispatcher.findAlgorithm(&w0, &w1, nullptr, BT_CONTACT_POINT_ALGORITHMS);
        if (!pair.m_algorithm) return;
        if (self.recording) {
            Recorder result(&w0, &w1, self);
            pair.m_algorithm->processCollision(&w0, &w1, info, &result);
            pair.m_internalTmpValue = self.pass;
        } else {
            btManifoldResult result(&w0, &w1);
            pair.m_algorithm->processCollision(&w0, &w1, info, &result);
        }
    }
};

// Bullet's world with its start-of-step narrow phase left out when nothing was touched since the
// end-of-step pass, which then stands for it.
struct SimWorld final : btDiscreteDynamicsWorld {
    SimDispatcher& simDispatcher;
    bool touched = true;
    SimWorld(SimDispatcher* d, btBroadphaseInterface* b, btConstraintSolver* s, btCollisionConfiguration* c)
        : btDiscreteDynamicsWorld(d, b, s, c), simDispatcher(*d) {}

    int startPasses = 0;  // how often Bullet's own pass had to run again
    void performDiscreteCollisionDetection() override {
        if (!touched) return;
        ++startPasses;
        btDiscreteDynamicsWorld::performDiscreteCollisionDetection();
    }

    // The narrow phase on the poses the step left, recording the points of solid pairs.
    void EndOfStepPass() {
        ++simDispatcher.pass;
        simDispatcher.contacts.clear();
        simDispatcher.recording = true;
        btDiscreteDynamicsWorld::performDiscreteCollisionDetection();
        simDispatcher.recording = false;
        touched = false;
    }

    void SkipEndOfStepPass() {
        ++simDispatcher.pass;  // so no pair counts as done
        simDispatcher.contacts.clear();
        touched = true;
    }

    void Touch(btCollisionObject& o) {
        simDispatcher.Touch(o);
        touched = true;
    }
};

// One dynamics world for simulation, and one collision world holding every collider once (triggers too)
// for exact pair tests, rays and overlaps.
struct Backend {
    BlockPool<btRigidBody> bodyPool;  // first in, so last out: every body and shape goes before them
    BlockPool<btBoxShape> boxPool;
    btDefaultCollisionConfiguration simConfig, queryConfig;
    SimDispatcher simDispatcher{&simConfig};
    btCollisionDispatcher queryDispatcher{&queryConfig};
    btDbvtBroadphase simBroadphase, queryBroadphase;
    btSequentialImpulseConstraintSolver solver;
    SimFilter simFilter;
    NoPairs noPairs;
    SimWorld sim{&simDispatcher, &simBroadphase, &solver, &simConfig};
    btCollisionWorld query{&queryDispatcher, &queryBroadphase, &queryConfig};
    btEmptyShape empty;
    btDbvt meet;  // the colliders MeetsKinematicBoxes() holds for, by their tight bounds
    std::vector<BodyFields> bodyFields;
    std::vector<ColliderFields> colliderFields;
    std::vector<BodyEntry*> pendingBodies;
    std::vector<ColliderEntry*> pendingColliders;
    std::vector<ColliderEntry*> candidates;
    std::vector<ActivePair> found, merged;
    std::vector<PairKey> keys, keyScratch;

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
    }

    void AddStatic(ColliderEntry& e) {
        e.staticObject = std::make_unique<btCollisionObject>();
        btCollisionObject& o = *e.staticObject;
        o.setCollisionShape(e.shape.get());
        o.setWorldTransform(e.pose);
        o.setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        o.setUserPointer(&e);
        o.setFriction(e.material.friction);
        o.setRestitution(e.material.bounce);
        sim.Touch(o);
        sim.addCollisionObject(&o, btBroadphaseProxy::StaticFilter,
                               btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
        o.setActivationState(ISLAND_SLEEPING);  // only moved by the sync; keeps Bullet from touching it
    }

    // A collider's tight bounds at its pose, and its query tree box: the same bounds widened as Bullet
    // widens every box, worked out once rather than again inside Bullet's own update.
    void PlaceInQuery(ColliderEntry& e) {
        e.shape->getAabb(e.pose, e.aabbMin, e.aabbMax);
        const btVector3 threshold(gContactBreakingThreshold, gContactBreakingThreshold,
                                  gContactBreakingThreshold);
        btVector3 min = e.aabbMin - threshold, max = e.aabbMax + threshold;
        if (e.query.isStaticObject() || (max - min).length2() < btScalar(1e12))
            queryBroadphase.setAabb(e.query.getBroadphaseHandle(), min, max, &queryDispatcher);
        else
            query.updateSingleAabb(&e.query);  // Bullet's own way with a body out of all bounds
    }

    void Candidates(const btVector3& min, const btVector3& max) {
        candidates.clear();
        CandidateCollector collect(candidates);
        queryBroadphase.aabbTest(min, max, collect);
    }

    void MeetCandidates(const btVector3& min, const btVector3& max) {
        candidates.clear();
        MeetCollector collect(candidates);
        meet.collideTV(meet.m_root, btDbvtVolume::FromMM(min, max), collect);
    }

    // Brings the collider's place in the meet tree up to date with what it is and where.
    void UpdateMeet(ColliderEntry& e, bool leaving = false) {
        bool wanted = !leaving && MeetsKinematicBoxes(e);
        if (!wanted) {
            if (e.meetLeaf) meet.remove(e.meetLeaf);
            e.meetLeaf = nullptr;
            return;
        }
        btDbvtVolume volume = btDbvtVolume::FromMM(e.aabbMin, e.aabbMax);
        if (e.meetLeaf)
            meet.update(e.meetLeaf, volume);
        else
            e.meetLeaf = meet.insert(volume, &e);
    }
};

}  // namespace wy::physics
