/*
 * Answers ray and overlap queries against the query collision world, which holds triggers as well
 * as solid colliders. Each query calls SyncFresh before it searches, so newly registered colliders
 * are found; with autoSyncTransforms off, others that were moved since are still seen at their
 * last updated pose. Bullet's results lead back to colliders through their ColliderEntry.
 */
#include "platform/physics/PhysicsWorld.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Log.h"
#include "platform/physics/PhysicsInternal.h"

namespace wy {
namespace physics {
namespace {

constexpr float kRayLimit = 1e6f;

bool Accepts(const ColliderEntry& e, const QueryFilter& filter) {
    if (e.trigger && !filter.includeTriggers) return false;
    // A static collider has no body, so ignoreBody never drops it.
    return !filter.ignoreBody || !e.body || e.body->rb != filter.ignoreBody;
}

}  // namespace
}  // namespace physics

using namespace physics;

// ---- queries --------------------------------------------------------------------------------------

namespace {

// Filters before the narrow test, so a rejected collider doesn't hide the ones behind it. The
// filter is held by reference and must outlive the ray.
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
    // Written as a negation so that a NaN length is refused too.
    if (!(length > 0.f) || !std::isfinite(length)) {
        Log::ErrorOnce("PhysicsWorld::Raycast.direction",
                       "PhysicsWorld::Raycast: the direction is zero or not finite");
        return false;
    }
    // An infinite maxDistance is cut to the limit: infinity times a zero component of the
    // direction would make the end point NaN.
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
    // The fraction is of the ray's own length: 0.25 on a 40 unit ray gives 10, however long the
    // direction passed in was.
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
        // The cheap filter and box tests come first, to spare the exact shape test.
        if (!Accepts(*e, filter) || !TightOverlap(min, max, e->aabbMin, e->aabbMax)) continue;
        PairProbe test(&probe, nullptr);
        ExactPairTest(be.query, probe, e->query, test);
        if (test.overlap) hits.push_back(e);
    }
    // Sorted by creation index, so the result doesn't depend on the order in which the broadphase
    // yields candidates.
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
    // A negative radius counts as its absolute value, and zero is raised to kMinExtent.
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
