#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/core/Math.h"

class dtNavMesh;
class dtNavMeshQuery;
class dtQueryFilter;

namespace wy {

// Detour's polygon reference, 32 bits in this build; 0 means "no polygon".
using NavPolyRef = uint32_t;

// Every built polygon carries this flag: Detour's filter skips polygons whose flags are 0.
constexpr unsigned short kNavWalkFlag = 1;
constexpr unsigned char kNavGroundArea = 0;

enum class NavPathStatus { Complete, Partial, Invalid };

// The Detour queries agents and the registry use, on one surface's mesh, with every failure reported.
class NavQuery {
public:
    explicit NavQuery(std::string owner);
    ~NavQuery();
    NavQuery(const NavQuery&) = delete;
    NavQuery& operator=(const NavQuery&) = delete;

    bool Init(const dtNavMesh& mesh);
    bool IsValid(NavPolyRef ref) const;

    // The polygon nearest `point` within the box; false when there is none.
    bool FindNearest(const Vec3& point, const Vec3& halfExtents, NavPolyRef& ref, Vec3& nearest) const;
    // Moves by the x/z of `offset`, straight until an edge, then sliding along it; steps are at most
    // `maxStep` long. The height comes from the mesh. False (reported) when a query fails.
    bool Slide(NavPolyRef& ref, Vec3& position, const Vec3& offset, float maxStep) const;
    // Polygons from `start` toward `end`; when `end` cannot be reached the corridor stops at the polygon
    // nearest it and `pathEnd` is the nearest point there.
    NavPathStatus FindCorridor(NavPolyRef start, const Vec3& startPos, NavPolyRef end, const Vec3& endPos,
                               std::vector<NavPolyRef>& corridor, Vec3& pathEnd) const;
    // The corners of the shortest line through the corridor, from `start` to `end` inclusive.
    bool StraightPath(const Vec3& start, const Vec3& end, const std::vector<NavPolyRef>& corridor,
                      std::vector<Vec3>& corners) const;
    // Puts `position` on the polygon's surface.
    bool ProjectOnto(NavPolyRef ref, Vec3& position) const;

    const std::string& owner() const { return owner_; }

private:
    void Report(const char* what, unsigned int status) const;

    std::string owner_;
    dtNavMeshQuery* query_ = nullptr;
    std::unique_ptr<dtQueryFilter> filter_;
};

}  // namespace wy
