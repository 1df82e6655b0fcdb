#pragma once
#include "platform/content/Reflection.h"
#include "platform/core/Math.h"
#include "platform/physics/PhysicsField.h"
#include "platform/scene/Component.h"

namespace wy {

class PhysicsWorld;
namespace physics {
struct BodyEntry;
}

// Kept for the renderer's smoothing; the simulation itself ignores it.
enum class RigidbodyInterpolation { None, Interpolate };
WY_ENUM(RigidbodyInterpolation, None, Interpolate)

enum class ForceMode { Force, Acceleration, Impulse, VelocityChange };

// Makes its object and the colliders below it (up to the next Rigidbody) one body. A kinematic body follows
// its transform and MovePosition; a dynamic one is simulated and writes its pose back to the transform.
// Field changes are seen at the next physics step; the setters apply at once.
class Rigidbody : public Component {
public:
    PhysicsField<float> mass = 1.f;
    PhysicsField<float> drag = 0.f;  // linear, per second, as 1 / (1 + drag * dt) each step
    PhysicsField<float> angularDrag = 0.05f;
    PhysicsField<bool> useGravity = true;
    PhysicsField<bool> isKinematic = false;
    RigidbodyInterpolation interpolation = RigidbodyInterpolation::None;

    ~Rigidbody() override;

    // Kinematic to dynamic is how a building part comes loose and falls.
    void SetIsKinematic(bool kinematic);

    Vec3 velocity() const;
    void SetVelocity(const Vec3& v);
    Vec3 angularVelocity() const;  // radians per second, world space
    void SetAngularVelocity(const Vec3& w);

    // The body's pose in the world (its transform's, once the step has written it back).
    Vec3 position() const;
    Quat rotation() const;
    Vec3 worldCenterOfMass() const;

    // Kinematic: moved there during the next step, pushing what it meets. Dynamic: placed there.
    void MovePosition(const Vec3& position);
    // Where the next step puts the body: the last MovePosition asked since the step before, else its
    // pose; so moves asked by several components in one step add up.
    Vec3 nextPosition() const;
    void MoveRotation(const Quat& rotation);

    void AddForce(const Vec3& force, ForceMode mode = ForceMode::Force);
    void AddForceAtPosition(const Vec3& force, const Vec3& worldPoint, ForceMode mode = ForceMode::Force);
    void AddTorque(const Vec3& torque, ForceMode mode = ForceMode::Force);
    // Pushes away from `origin`, fading to nothing at `radius` (0: no fading); `upwardsModifier` moves the
    // origin down so things are thrown up.
    void AddExplosionForce(float force, const Vec3& origin, float radius, float upwardsModifier = 0.f,
                           ForceMode mode = ForceMode::Force);

    bool IsSleeping() const;  // a dynamic body at rest; a kinematic one never counts
    void Sleep();
    void WakeUp();

    void OnEnable() final;
    void OnDisable() final;

private:
    friend class PhysicsWorld;
    physics::BodyEntry* entry_ = nullptr;
    PhysicsWorld* world_ = nullptr;
    Vec3 velocity_{0.f};  // held while the body is not in the world
    Vec3 angularVelocity_{0.f};

    WY_COMPONENT(Rigidbody, 0, mass, drag, angularDrag, useGravity, isKinematic, interpolation)
};

}  // namespace wy
