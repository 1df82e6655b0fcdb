/*
 * Runs Detour searches on one mesh and turns their status words into return values and log lines.
 * Init has to succeed first: it creates the query object that the searches share. FindNearest
 * gives a polygon and a point on it, FindCorridor joins two of these into a list of polygons, and
 * StraightPath reduces that list to corners. Slide moves a point over the mesh without a corridor
 * and ends in ProjectOnto, which sets the height. The const methods still use the query's internal
 * node pool, so one NavQuery serves one thread at a time.
 */
#include "platform/nav/NavQuery.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <type_traits>

#include <DetourNavMesh.h>
#include <DetourNavMeshQuery.h>

#include "platform/core/Log.h"
#include "platform/nav/NavStatus.h"

namespace wy {

// NavPolyRef variables and arrays go to Detour by pointer as dtPolyRef, which only works while
// both are the same type.
static_assert(std::is_same_v<dtPolyRef, NavPolyRef>, "Detour was built with 64-bit polygon references");

namespace {

// Size of the node pool given to Init. A path search that uses it up still returns its best
// corridor so far, marked DT_OUT_OF_NODES.
constexpr int kSearchNodes = 4096;
constexpr int kMaxRayPolys = 64;
constexpr int kMaxVisited = 32;
// Caps the work of one Slide. A slide of 10 with maxStep 0.1 would need 100 steps, so it is done
// in 64 steps of about 0.156.
constexpr int kMaxSlideSteps = 64;
constexpr int kMaxCorridor = 1024;
constexpr int kMaxCorners = 64;

// Detour reads a point as three floats in a row, so this relies on x, y and z lying next to each
// other. The pointer is good only while the vector lives.
const float* P(const Vec3& v) {
    return &v.x;
}

}  // namespace

// The filter accepts polygons that carry kNavWalkFlag, the flag NavTileBuilder::Build sets on its
// polygons. query_ stays null until Init.
NavQuery::NavQuery(std::string owner) : owner_(std::move(owner)), filter_(std::make_unique<dtQueryFilter>()) {
    filter_->setIncludeFlags(kNavWalkFlag);
    filter_->setExcludeFlags(0);
}

// Detour accepts null here, so a NavQuery that was never initialised can be destroyed too. The
// mesh is not freed; it belongs to the caller of Init.
NavQuery::~NavQuery() {
    dtFreeNavMeshQuery(query_);
}

// The key joins owner, search and status text, so two different failures of one search count as
// separate messages. It is also used for successes that carry a detail bit, such as a full buffer.
void NavQuery::Report(const char* what, unsigned int status) const {
    std::string detail = DescribeNavStatus(status);
    Log::ErrorOnce(owner_ + "|" + what + "|" + detail, owner_ + ": navigation " + what + " gave " + detail);
}

// A second call reuses the query object and binds it to the new mesh. Detour keeps a pointer to
// the mesh, so the mesh must outlive its use here.
bool NavQuery::Init(const dtNavMesh& mesh) {
    if (!query_) query_ = dtAllocNavMeshQuery();
    if (!query_) {
        Log::Error(owner_ + ": out of memory for the navigation query");
        return false;
    }
    dtStatus status = query_->init(&mesh, kSearchNodes);
    if (dtStatusFailed(status)) {
        Log::Error(owner_ + ": navigation query init gave " + DescribeNavStatus(status));
        return false;
    }
    return true;
}

// Detour compares the salt inside the reference with the tile's, so a reference kept from before a
// tile was removed fails here.
bool NavQuery::IsValid(NavPolyRef ref) const {
    return ref != 0 && query_ && query_->getAttachedNavMesh()->isValidPolyRef(ref);
}

// On false, ref is 0 and nearest is left as it was.
bool NavQuery::FindNearest(const Vec3& point, const Vec3& halfExtents, NavPolyRef& ref, Vec3& nearest) const {
    ref = 0;
    if (!query_) return false;
    float found[3];
    dtStatus status = query_->findNearestPoly(P(point), P(halfExtents), filter_.get(), &ref, found);
    if (dtStatusFailed(status)) {
        Report("nearest polygon search", status);
        ref = 0;
        return false;
    }
    // Detour reports success with reference 0 when the box holds no polygon, and leaves the found
    // point unset. That is an ordinary answer, so it is not logged.
    if (ref == 0) return false;
    nearest = Vec3(found[0], found[1], found[2]);
    return true;
}

// The first try keeps x/z and changes only the height; the fallback may shift x/z as well. On
// false the position is unchanged. Needs an initialised query.
bool NavQuery::ProjectOnto(NavPolyRef ref, Vec3& position) const {
    float height = 0.f;
    dtStatus status = query_->getPolyHeight(ref, P(position), &height);
    if (dtStatusSucceed(status)) {
        position.y = height;
        return true;
    }
    // On an edge, rounding can put the point a hair outside; the closest point is then the answer.
    float closest[3];
    bool over = false;
    status = query_->closestPointOnPoly(ref, P(position), closest, &over);
    if (dtStatusFailed(status)) {
        Report("closest point on polygon", status);
        return false;
    }
    position = Vec3(closest[0], closest[1], closest[2]);
    return true;
}

// A raycast covers the free part of the move, then moveAlongSurface takes what is left along the
// wall. ref and position are written only at the end, so a false return leaves both as they were.
bool NavQuery::Slide(NavPolyRef& ref, Vec3& position, const Vec3& offset, float maxStep) const {
    if (!query_) return false;
    Vec3 move(offset.x, 0.f, offset.z);
    float length = glm::length(move);
    // Tested before the length check below because a NaN compares false there and would go on into
    // the raycast.
    if (!std::isfinite(length)) {
        Log::ErrorOnce(owner_ + "|slide-nan", owner_ + ": a navigation move was given a non-finite offset");
        return false;
    }
    if (length < 1e-6f) return true;

    const Vec3 start = position;
    const Vec3 end = start + move;
    dtPolyRef rayPath[kMaxRayPolys];
    dtRaycastHit hit{};
    hit.path = rayPath;
    hit.maxPath = kMaxRayPolys;
    dtStatus status = query_->raycast(ref, P(start), P(end), filter_.get(), 0, &hit);
    if (dtStatusFailed(status)) {
        Report("raycast", status);
        return false;
    }

    NavPolyRef current = ref;
    Vec3 pos = start;
    Vec3 slide(0.f);
    if (hit.pathCount < 1) {
        // Rounding left the start a hair outside its polygon, where the ray finds nothing: walk instead.
        slide = move;
    } else if (hit.t == FLT_MAX && !dtStatusDetail(status, DT_BUFFER_TOO_SMALL)) {
        // Detour leaves t at FLT_MAX when the ray meets no wall. The whole move is then free,
        // slide stays zero, and the last polygon on the ray's path holds the end point.
        current = rayPath[hit.pathCount - 1];
        pos = end;
    } else if (hit.t == FLT_MAX) {
        // More polygons on the way than the ray keeps: walk the whole move instead.
        slide = move;
    } else {
        current = rayPath[hit.pathCount - 1];
        // t is the fraction of the move done before the wall. With move (4, 0, 3), t 0.5 and wall
        // normal (-1, 0, 0), the rest is (2, 0, 1.5); taking out its part along the normal leaves
        // a slide of (0, 0, 1.5).
        pos = start + move * hit.t;
        Vec3 rest = end - pos;
        Vec3 normal(hit.hitNormal[0], 0.f, hit.hitNormal[2]);
        float n = glm::length(normal);
        // A zero normal is not divided; the slide is then the whole rest.
        if (n > 0.f) normal /= n;
        slide = rest - normal * glm::dot(rest, normal);
    }

    // Short steps: one long moveAlongSurface searches round corners instead of following the edge.
    float slideLength = glm::length(slide);
    if (slideLength > 1e-6f) {
        // A slide of 0.5 with maxStep 0.2 gives 2.5, rounded up to 3 steps. The lower bound on
        // maxStep keeps a zero or negative value from spoiling the division.
        int steps = std::clamp(int(std::ceil(slideLength / std::max(maxStep, 1e-3f))), 1, kMaxSlideSteps);
        Vec3 step = slide / float(steps);
        for (int i = 0; i < steps; ++i) {
            Vec3 target = pos + step;
            float result[3];
            dtPolyRef visited[kMaxVisited];
            int visitedCount = 0;
            status = query_->moveAlongSurface(current, P(pos), P(target), filter_.get(), result, visited,
                                              &visitedCount, kMaxVisited);
            if (dtStatusFailed(status)) {
                Report("move along surface", status);
                return false;
            }
            if (dtStatusDetail(status, DT_BUFFER_TOO_SMALL)) Report("move along surface", status);
            // Detour lists the polygons from the start of the step to its end, so the last one is
            // where the next step begins.
            if (visitedCount > 0) current = visited[visitedCount - 1];
            Vec3 reached(result[0], result[1], result[2]);
            float progress = glm::length(Vec3(reached.x - pos.x, 0.f, reached.z - pos.z));
            pos = reached;
            // Stuck in a corner: the remaining steps would not move either.
            if (progress < 1e-6f) break;
        }
    }
    // Neither the ray's end point nor moveAlongSurface's result follows the mesh height, so the
    // point is put on the surface before it is handed out.
    if (!ProjectOnto(current, pos)) return false;
    ref = current;
    position = pos;
    return true;
}

NavPathStatus NavQuery::FindCorridor(NavPolyRef start, const Vec3& startPos, NavPolyRef end,
                                     const Vec3& endPos, std::vector<NavPolyRef>& corridor,
                                     Vec3& pathEnd) const {
    // Detour writes straight into the vector, so it gets its full size first and is cut to the
    // real count afterwards.
    corridor.assign(kMaxCorridor, 0);
    int count = 0;
    dtStatus status = query_->findPath(start, end, P(startPos), P(endPos), filter_.get(), corridor.data(),
                                       &count, kMaxCorridor);
    if (dtStatusFailed(status) || count < 1) {
        Report("path search", status);
        corridor.clear();
        return NavPathStatus::Invalid;
    }
    corridor.resize(size_t(count));
    // Running out of nodes or room is a search cut short, not an unreachable goal.
    if (dtStatusDetail(status, DT_OUT_OF_NODES) || dtStatusDetail(status, DT_BUFFER_TOO_SMALL))
        Report("path search", status);
    // Complete needs both the goal polygon at the end of the corridor and no partial flag;
    // otherwise the path ends at the point of the last polygon closest to the goal.
    if (corridor.back() == end && !dtStatusDetail(status, DT_PARTIAL_RESULT)) {
        pathEnd = endPos;
        return NavPathStatus::Complete;
    }
    float closest[3];
    bool over = false;
    dtStatus near = query_->closestPointOnPoly(corridor.back(), P(endPos), closest, &over);
    if (dtStatusFailed(near)) {
        Report("closest point on polygon", near);
        corridor.clear();
        return NavPathStatus::Invalid;
    }
    pathEnd = Vec3(closest[0], closest[1], closest[2]);
    return NavPathStatus::Partial;
}

// On false, corners is empty. The points come back packed as x, y, z; the per-corner flags and
// polygons are not asked for.
bool NavQuery::StraightPath(const Vec3& start, const Vec3& end, const std::vector<NavPolyRef>& corridor,
                            std::vector<Vec3>& corners) const {
    corners.clear();
    if (corridor.empty()) return false;
    float points[kMaxCorners * 3];
    int count = 0;
    dtStatus status = query_->findStraightPath(P(start), P(end), corridor.data(), int(corridor.size()),
                                               points, nullptr, nullptr, &count, kMaxCorners);
    if (dtStatusFailed(status)) {
        Report("straight path", status);
        return false;
    }
    for (int i = 0; i < count; ++i) corners.emplace_back(points[i * 3], points[i * 3 + 1], points[i * 3 + 2]);
    // Only the nearest corners matter for steering; a cut list ends with the goal itself.
    if (dtStatusDetail(status, DT_BUFFER_TOO_SMALL)) corners.push_back(end);
    return !corners.empty();
}

}  // namespace wy
