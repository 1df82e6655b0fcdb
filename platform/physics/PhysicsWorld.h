#pragma once
#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/SwapRegistry.h"
#include "platform/physics/Collision.h"
#include "platform/physics/PhysicsQuery.h"
#include "platform/scene/Scene.h"

class btCollisionObject;
class btTransform;

namespace wy {

class Collider;
class Rigidbody;
namespace physics {
struct ColliderEntry;
struct BodyEntry;
struct TransformWatch;
struct Backend;
struct ActivePair;
struct PairEvent;
}  // namespace physics

// The world's solver and sleeping figures; the defaults are what the game's content plays with.
struct PhysicsSettings {
    int solverIterations = 10;
    float sleepLinear = 0.1f;    // metres per second a body must stay under to fall asleep
    float sleepAngular = 0.1f;   // radians per second, likewise
    float contactSlop = 0.005f;  // how deep resting contacts settle before the solver pushes back
    bool operator==(const PhysicsSettings&) const = default;
};

// The scene's physics: reached with scene.Service<PhysicsWorld>(), made by the first collider or body.
// Each step it reads the transforms, simulates, writes dynamic bodies back and then delivers trigger and
// collision events for every pair that overlaps (shapes interpenetrating; flush faces only touch).
class PhysicsWorld final : public SceneService, public PhysicsStepper {
public:
    explicit PhysicsWorld(Scene& scene);
    ~PhysicsWorld() override;

    void Step(float fixedDeltaTime) override;

    const PhysicsSettings& settings() const { return settings_; }
    void SetSettings(const PhysicsSettings& settings);

    Vec3 gravity() const { return gravity_; }
    void SetGravity(const Vec3& gravity);

    // Queries see the world as of the last step, plus colliders added since; SyncTransforms() (or
    // autoSyncTransforms) also brings in transforms moved since the step.
    bool Raycast(const Vec3& origin, const Vec3& direction, RaycastHit& hit,
                 float maxDistance = std::numeric_limits<float>::infinity(), const QueryFilter& filter = {});
    std::vector<Collider*> OverlapSphere(const Vec3& center, float radius, const QueryFilter& filter = {});
    std::vector<Collider*> OverlapBox(const Vec3& center, const Vec3& halfExtents,
                                      const Quat& rotation = Quat(1, 0, 0, 0),
                                      const QueryFilter& filter = {});
    void SyncTransforms();
    bool autoSyncTransforms = false;

    // What the last step cost, for benchmarks and the debug overlay.
    struct StepStats {
        double syncMs = 0, simulateMs = 0, writeBackMs = 0, contactsMs = 0, deliverMs = 0;
        int pairTests = 0;    // narrow-phase tests run
        int activePairs = 0;  // pairs overlapping after the step
        int awakeBodies = 0;
        bool bulletStartPass = false;  // Bullet's own pass ran at the start of the step too
    };
    const StepStats& lastStep() const { return stats_; }
    size_t colliderCount() const { return colliders_.size(); }
    size_t bodyCount() const { return bodies_.size(); }

private:
    friend class Collider;
    friend class Rigidbody;

    void Register(Collider& collider);
    void Unregister(Collider& collider, bool hooksRan);
    void Register(Rigidbody& body);
    void Unregister(Rigidbody& body, bool hooksRan);

    // Reading the scene.
    void SyncBody(physics::BodyEntry& body);
    void SyncCollider(physics::ColliderEntry& entry);
    void SyncFresh();
    physics::TransformWatch& WatchOf(Transform& transform);
    void ReleaseWatch(physics::TransformWatch& watch, bool hooksRan);
    physics::BodyEntry* ResolveBody(physics::ColliderEntry& entry);
    bool ChainIntact(const physics::ColliderEntry& entry) const;
    void Reattach(physics::ColliderEntry& entry);
    void Attach(physics::ColliderEntry& entry);
    void Detach(physics::ColliderEntry& entry);
    void RebuildShape(physics::ColliderEntry& entry, const Vec3& lossyScale);
    void UpdatePose(physics::ColliderEntry& entry, bool refreshLocal);
    void MovePose(physics::ColliderEntry& entry, const btTransform& pose);  // a body's collider, carried
    void RefreshLocal(physics::ColliderEntry& entry);
    void RebuildBody(physics::BodyEntry& body);
    void ApplyBodyMode(physics::BodyEntry& body);
    void ApplyDamping(physics::BodyEntry& body);
    void ApplyMaterial(physics::ColliderEntry& entry);
    void TeleportBody(physics::BodyEntry& body);
    void WakeAround(const btCollisionObject& object);
    void UpdateSimAabb(btCollisionObject& object);
    void FlushSimAabbs();
    void StepKinematics(float fixedDeltaTime);
    void KeepMovedBodies();
    void SettleKinematic(physics::BodyEntry& body);
    void ListDynamic(physics::BodyEntry& body, bool dynamic);
    void DropDepartedPairs();
    // What made a collider change: a box that only grew about its place keeps its trigger overlaps.
    enum Change : uint8_t { kMoved = 1, kGrew = 2, kOther = 4 };
    void MarkChanged(physics::ColliderEntry& entry, Change change = kOther);
    void UpdateExactOwned(physics::ColliderEntry& entry, bool leaving = false);

    // After the step.
    void WriteBack();
    void WriteBack(physics::BodyEntry& body);
    void UpdatePairs();
    void Deliver();
    void CheckPairs() const;  // the pair bookkeeping's invariants, in debug builds

    Scene& scene_;
    std::unique_ptr<physics::Backend> backend_;
    Vec3 gravity_{0.f, -9.81f, 0.f};
    PhysicsSettings settings_;
    SwapRegistry<physics::ColliderEntry> colliders_;
    SwapRegistry<physics::BodyEntry> bodies_;
    std::vector<physics::ColliderEntry*> changed_;  // since the last event pass
    std::vector<physics::ColliderEntry*>
        exactOwned_;                              // triggers and non-box shapes: never Bullet's to answer
    std::vector<physics::ColliderEntry*> fresh_;  // registered since the last sync
    std::vector<physics::BodyEntry*> freshBodies_;
    // Transforms with entries, told of their moves; the sync visits only those and changed fields.
    SwapRegistry<physics::TransformWatch> watches_;
    std::vector<physics::TransformWatch*> movedWatches_;
    std::vector<std::unique_ptr<physics::TransformWatch>> retiredWatches_;   // until the next sync
    std::vector<std::unique_ptr<physics::TransformWatch>> orphanedWatches_;  // their transform may be gone
    std::vector<physics::BodyEntry*> bodiesToSync_;
    std::vector<physics::ColliderEntry*> collidersToSync_;
    // Kinematic bodies sent somewhere this step or last (their velocity says so until the next step).
    std::vector<physics::BodyEntry*> movingBodies_;
    std::vector<physics::ActivePair> pairs_;  // overlapping, sorted by stable ids
    // Unregistered colliders still named by pairs: kept until the next step drops those pairs in one pass.
    std::vector<std::unique_ptr<physics::ColliderEntry>> departed_;
    std::vector<physics::PairEvent> events_;
    std::vector<ContactPoint> eventContacts_;
    uint64_t stepIndex_ = 1;  // the step the next event pass belongs to
    uint64_t nextSerial_ = 1;
    uint64_t departures_ =
        0;  // colliders and bodies that left the world; events recheck their pair after one
    std::vector<physics::BodyEntry*> dynamic_;  // bodies in the world that are not kinematic
    // While nothing is dynamic Bullet's broadphase is not kept up; objects moved meanwhile are marked and
    // brought up to date once a dynamic body comes.
    bool simAabbsStale_ = false;
    static constexpr int kPlacedBeforeTreePass = 48;
    int placedSinceStep_ = 0;  // static and kinematic objects placed in the broadphase since the step began
    uint64_t seenFieldWrites_ = ~uint64_t(0);  // physics::fieldWrites at the last sync
    bool delivering_ = false;
    StepStats stats_;
};

}  // namespace wy
