/*
 * Keeps the scene's enabled navigation surfaces and answers position and path queries across them.
 * Surfaces add and remove themselves as they are enabled and disabled. Each query filters the list
 * down to those that can be queried, and the creation order of the list settles ties.
 */
#include "platform/nav/NavMeshRegistry.h"

#include <algorithm>

#include "platform/nav/NavMeshSurface.h"

namespace wy {

std::vector<NavMeshSurface*> NavMeshRegistry::surfaces() const {
    std::vector<NavMeshSurface*> out;
    for (const auto& s : surfaces_)
        if (s && s->isQueryable()) out.push_back(s.get());
    return out;
}

// Leaves hit untouched when nothing is found.
bool NavMeshRegistry::SamplePosition(const Vec3& point, const Vec3& halfExtents, NavMeshHit& hit) const {
    bool found = false;
    for (NavMeshSurface* surface : surfaces()) {
        NavPolyRef ref = 0;
        Vec3 nearest;
        if (!surface->query()->FindNearest(point, halfExtents, ref, nearest)) continue;
        float d = glm::distance(point, nearest);
        // An equal distance doesn't replace the earlier hit, which is how the first surface wins a
        // tie.
        if (found && d >= hit.distance) continue;
        hit = {nearest, d, surface, ref};
        found = true;
    }
    return found;
}

// Both ends are looked up with the same box, but the end only on the start's surface, so a path
// never crosses between surfaces. corners is emptied first and stays empty if either end finds no
// mesh.
NavPathStatus NavMeshRegistry::CalculatePath(const Vec3& from, const Vec3& to, std::vector<Vec3>& corners,
                                             const Vec3& halfExtents) const {
    corners.clear();
    NavMeshHit start;
    if (!SamplePosition(from, halfExtents, start)) return NavPathStatus::Invalid;
    const NavQuery& query = *start.surface->query();
    NavPolyRef endRef = 0;
    Vec3 end;
    if (!query.FindNearest(to, halfExtents, endRef, end)) return NavPathStatus::Invalid;
    std::vector<NavPolyRef> corridor;
    Vec3 pathEnd;
    NavPathStatus status = query.FindCorridor(start.poly, start.position, endRef, end, corridor, pathEnd);
    if (status == NavPathStatus::Invalid) return status;
    if (!query.StraightPath(start.position, pathEnd, corridor, corners)) return NavPathStatus::Invalid;
    return status;
}

void NavMeshRegistry::Add(NavMeshSurface& surface) {
    // Expired references must go before the sort, whose comparison dereferences each entry.
    std::erase_if(surfaces_, [](const Ref<NavMeshSurface>& s) { return !s; });
    if (std::find(surfaces_.begin(), surfaces_.end(), &surface) != surfaces_.end()) return;
    surfaces_.emplace_back(&surface);
    // Creation order, not enabling order, so toggling a surface never changes which one wins a tie.
    std::sort(surfaces_.begin(), surfaces_.end(),
              [](const auto& a, const auto& b) { return a->creationIndex() < b->creationIndex(); });
}

void NavMeshRegistry::Remove(NavMeshSurface& surface) {
    std::erase_if(surfaces_, [&](const Ref<NavMeshSurface>& s) { return !s || s == &surface; });
}

}  // namespace wy
