#pragma once
#include <string>
#include <vector>

#include "platform/content/Reflection.h"
#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/nav/NavQuery.h"
#include "platform/scene/Component.h"

namespace wy {

class NavMeshSurface;

// Keeps its object on the nearest enabled navigation mesh: moves slide along the mesh's edges, and a
// destination is followed along the straight path each Update. Off every mesh it reports false and stays put.
class NavMeshAgent : public Component {
public:
    float speed = 3.5f;
    float acceleration = 8.f;
    float angularSpeed = 120.f;  // degrees per second
    float stoppingDistance = 0.f;
    bool updateRotation = true;
    bool isStopped = false;  // keeps the path but brakes to a halt

    // Whether the object stands on an enabled mesh now.
    bool isOnNavMesh() const;
    // Moves by the x/z of `offset`, sliding along edges; never through an obstacle or off the mesh.
    bool Move(const Vec3& offset);
    // Plans a path; false when off every mesh or when no mesh is near the point.
    bool SetDestination(const Vec3& point);
    // Puts the agent on the mesh point nearest `position`, dropping its path.
    bool Warp(const Vec3& position);
    void ResetPath();

    bool hasPath() const { return hasPath_; }
    NavPathStatus pathStatus() const { return pathStatus_; }
    const Vec3& destination() const { return destination_; }
    // Along the path, measured on the ground plan.
    float remainingDistance() const { return remaining_; }
    const Vec3& velocity() const { return velocity_; }
    // The path corner the agent is heading for.
    Vec3 steeringTarget() const;
    NavMeshSurface* navMeshSurface() const;

    void OnDisable() override;
    void Update() override;

private:
    bool Locate();
    bool Attach(const Vec3& point);
    bool Plan();
    bool Slide(const Vec3& offset);
    void FollowCorridor();
    bool StillAttached(const Vec3& at) const;
    void ReportOffMesh(const char* call, const char* what) const;
    std::string Describe() const;

    Ref<NavMeshSurface> surface_;
    uint32_t surfaceVersion_ = 0;
    NavPolyRef poly_ = 0;
    Vec3 position_{0.f};

    bool hasPath_ = false;
    NavPathStatus pathStatus_ = NavPathStatus::Invalid;
    Vec3 destination_{0.f};
    Vec3 pathEnd_{0.f};
    Ref<NavMeshSurface> pathSurface_;
    uint32_t pathVersion_ = 0;
    std::vector<NavPolyRef> corridor_;
    std::vector<Vec3> corners_;
    Vec3 velocity_{0.f};
    float remaining_ = 0.f;

    WY_RUNTIME_STATE(NavMeshAgent, surface_, pathSurface_)
    WY_COMPONENT(NavMeshAgent, 0, speed, acceleration, angularSpeed, stoppingDistance, updateRotation,
                 isStopped)
};

}  // namespace wy
