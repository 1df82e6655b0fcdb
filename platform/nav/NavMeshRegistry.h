#pragma once
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/nav/NavQuery.h"
#include "platform/scene/Scene.h"

namespace wy {

class NavMeshSurface;

struct NavMeshHit {
    Vec3 position{0.f};
    float distance = 0.f;
    NavMeshSurface* surface = nullptr;
    NavPolyRef poly = 0;
};

// The scene's navigation surfaces; queries look only at the enabled, built ones.
class NavMeshRegistry : public SceneService {
public:
    explicit NavMeshRegistry(Scene&) {}

    // Enabled and built, in creation order.
    std::vector<NavMeshSurface*> surfaces() const;
    // The nearest point on any queryable surface within the box around `point`; the earliest made surface
    // wins a tie.
    bool SamplePosition(const Vec3& point, const Vec3& halfExtents, NavMeshHit& hit) const;
    // The corners of the path from `from` to `to` on the surface under `from`; Partial when `to` cannot be
    // reached, and the corners then end at the nearest reachable point.
    NavPathStatus CalculatePath(const Vec3& from, const Vec3& to, std::vector<Vec3>& corners,
                                const Vec3& halfExtents = Vec3(2.f, 4.f, 2.f)) const;

    // Surfaces join while enabled.
    void Add(NavMeshSurface& surface);
    void Remove(NavMeshSurface& surface);

private:
    std::vector<Ref<NavMeshSurface>> surfaces_;
};

}  // namespace wy
