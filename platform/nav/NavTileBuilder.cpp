/*
 * Builds the Detour data of one navigation tile from world-space shapes by running Recast's steps
 * in order: rasterise, filter, carve obstacles, erode, then regions, contours, polygons and detail
 * mesh. Settings should pass NavBuildSettings::Problem first, as the cell counts divide by the
 * cell sizes. InputHash condenses what Build reads, so a caller can tell whether a tile would come
 * out the same. SeenArea is shared by both so that they pick the same shapes. The finished buffer
 * is handed over in a NavTileData, which owns it until Release.
 */
#include "platform/nav/NavTileBuilder.h"

#include <cmath>
#include <memory>

#include <DetourAlloc.h>
#include <DetourNavMesh.h>
#include <DetourNavMeshBuilder.h>
#include <Recast.h>

#include "platform/core/Log.h"
#include "platform/nav/NavQuery.h"

namespace wy {
namespace {

// Recast objects must go back through their own free functions. With this deleter each early
// return in Build releases what was allocated so far.
struct RcFree {
    void operator()(rcHeightfield* p) const { rcFreeHeightField(p); }
    void operator()(rcCompactHeightfield* p) const { rcFreeCompactHeightfield(p); }
    void operator()(rcContourSet* p) const { rcFreeContourSet(p); }
    void operator()(rcPolyMesh* p) const { rcFreePolyMesh(p); }
    void operator()(rcPolyMeshDetail* p) const { rcFreePolyMeshDetail(p); }
};
template <class T>
using RcPtr = std::unique_ptr<T, RcFree>;

// Region and outline tuning, in cells as Recast counts them.
constexpr int kMinRegionCells = 8 * 8;
// Unlike its neighbours this is a length in world units; Build divides it by the cell size, so 12
// at 0.25 becomes 48 cells.
constexpr float kMaxEdgeLength = 12.f;  // metres
constexpr float kMaxSimplificationError = 1.3f;
constexpr float kDetailSampleCells = 6.f;
constexpr float kDetailMaxErrorCells = 1.f;

}  // namespace

// Returns the first problem found, or an empty string when there is none. The cell sizes are
// tested first because the cell counts further down divide by them. Finiteness is tested apart,
// since a NaN would slip through the comparisons.
std::string NavBuildSettings::Problem() const {
    auto finite = [](float v) { return std::isfinite(v); };
    if (!finite(cellSize) || cellSize <= 0.f) return "cellSize must be above 0";
    if (!finite(cellHeight) || cellHeight <= 0.f) return "cellHeight must be above 0";
    if (!finite(agentRadius) || agentRadius < 0.f) return "agentRadius must not be negative";
    if (!finite(agentHeight) || agentHeight <= 0.f) return "agentHeight must be above 0";
    if (!finite(maxClimb) || maxClimb < 0.f) return "maxClimb must not be negative";
    if (!finite(maxSlope) || maxSlope < 0.f || maxSlope >= 90.f) return "maxSlope must be in [0, 90)";
    if (tileSize < 16 || tileSize > 1024) return "tileSize must be 16 to 1024 cells";
    if (walkableHeightCells() < 3) return "agentHeight must be at least 3 cellHeight";
    // Recast's erosion takes radii below 255 cells.
    if (walkableRadiusCells() >= 255) return "agentRadius is too many cells wide";
    return {};
}

// Rounded up so the clearance is never too low: height 1 with cells of 0.4 is 2.5, so 3 cells.
int NavBuildSettings::walkableHeightCells() const {
    return int(std::ceil(agentHeight / cellHeight));
}
// Rounded down so no step higher than maxClimb counts as climbable: 0.5 with cells of 0.2 gives 2.
int NavBuildSettings::walkableClimbCells() const {
    return int(std::floor(maxClimb / cellHeight));
}
// Rounded up to keep at least the full radius clear: 0.5 with cells of 0.2 gives 3.
int NavBuildSettings::walkableRadiusCells() const {
    return int(std::ceil(agentRadius / cellSize));
}

NavTileData::~NavTileData() {
    Reset();
}

// Takes ownership of data and frees the old buffer with dtFree, so the buffer must come from
// Detour's allocator, as dtCreateNavMeshData's does.
void NavTileData::Reset(unsigned char* data, int size) {
    if (data_) dtFree(data_);
    data_ = data;
    size_ = size;
}

// The caller owns the buffer from here on; the destructor then finds null and frees nothing.
unsigned char* NavTileData::Release() {
    size_ = 0;
    return std::exchange(data_, nullptr);
}

NavBounds NavTileBuilder::SeenArea(const Vec3& tileMin, float maxY) const {
    // The border lets the neighbours' geometry shape this tile's edges, so tiles meet seamlessly.
    const float cs = settings_.cellSize;
    const float border = float(settings_.borderCells());
    // With 64 cells of 0.25 and a border of 5, x runs from 1.25 before tileMin.x to 17.25 after
    // it. Height is not widened.
    return {Vec3(tileMin.x - border * cs, tileMin.y, tileMin.z - border * cs),
            Vec3(tileMin.x + (float(settings_.tileSize) + border) * cs, maxY,
                 tileMin.z + (float(settings_.tileSize) + border) * cs)};
}

// Hashes raw bytes one by one, xor then multiply, so the order of the shapes counts. Anything new
// that Build reads has to be mixed in here too, or a changed tile would keep its old hash.
uint64_t NavTileBuilder::InputHash(int tileX, int tileZ, const Vec3& tileMin, float maxY,
                                   const std::vector<NavShape>& shapes) const {
    uint64_t hash = 1469598103934665603ull;
    auto mix = [&hash](const void* bytes, size_t size) {
        const auto* p = static_cast<const unsigned char*>(bytes);
        for (size_t i = 0; i < size; ++i) hash = (hash ^ p[i]) * 1099511628211ull;
    };
    const NavBuildSettings& s = settings_;
    for (float v : {s.agentRadius, s.agentHeight, s.maxClimb, s.maxSlope, s.cellSize, s.cellHeight})
        mix(&v, sizeof v);
    for (int v : {s.tileSize, tileX, tileZ}) mix(&v, sizeof v);
    mix(&tileMin, sizeof tileMin);
    mix(&maxY, sizeof maxY);
    const NavBounds area = SeenArea(tileMin, maxY);
    for (const NavShape& shape : shapes) {
        // The same overlap test as in Build, so a change to a shape out of this tile's reach
        // leaves the hash alone.
        if (!shape.bounds.OverlapsXZ(area)) continue;
        mix(&shape.kind, sizeof shape.kind);
        mix(&shape.bounds, sizeof shape.bounds);
        // The counts fix where one list ends and the next begins, so values cannot move between
        // lists unnoticed.
        size_t counts[2] = {shape.triangles.size(), shape.footprint.size()};
        mix(counts, sizeof counts);
        mix(shape.triangles.data(), shape.triangles.size() * sizeof(Vec3));
        mix(shape.footprint.data(), shape.footprint.size() * sizeof(Vec2));
    }
    return hash;
}

NavTileBuilder::NavTileBuilder(rcContext& context, const NavBuildSettings& settings, std::string owner)
    : context_(context), settings_(settings), owner_(std::move(owner)) {}

// Always returns false, so a failing step can log and leave Build in one statement.
bool NavTileBuilder::Fail(int tileX, int tileZ, const std::string& what) const {
    Log::Error(owner_ + ": navigation tile (" + std::to_string(tileX) + ", " + std::to_string(tileZ) +
               "): " + what);
    return false;
}

// True with an empty out means the tile has no walkable ground; false means a step failed and was
// logged. The vertex and area buffers are members refilled on each call, so one builder must not
// run two builds at once.
bool NavTileBuilder::Build(int tileX, int tileZ, const Vec3& tileMin, float maxY,
                           const std::vector<NavShape>& shapes, NavTileData& out) {
    out.Reset();
    rcContext* ctx = &context_;
    const float cs = settings_.cellSize;
    const float ch = settings_.cellHeight;
    const int border = settings_.borderCells();
    // The grid spans the tile plus a border on both sides: 64 cells with a border of 5 make 74.
    const int side = settings_.tileSize + 2 * border;
    const int walkableHeight = settings_.walkableHeightCells();
    const int walkableClimb = settings_.walkableClimbCells();
    const int walkableRadius = settings_.walkableRadiusCells();

    const NavBounds area = SeenArea(tileMin, maxY);
    float bmin[3] = {area.min.x, area.min.y, area.min.z};
    float bmax[3] = {area.max.x, area.max.y, area.max.z};

    verts_.clear();
    areas_.clear();
    // The lowest unit-normal y that must be exceeded. For 45 degrees it is about 0.707, so a face
    // at 0.8 is walkable and one at 0.6 is not.
    const float walkableUp = std::cos(glm::radians(settings_.maxSlope));
    for (const NavShape& shape : shapes) {
        if (shape.kind != NavSourceKind::Walkable || !shape.bounds.OverlapsXZ(area)) continue;
        for (size_t i = 0; i + 2 < shape.triangles.size(); i += 3) {
            const Vec3& a = shape.triangles[i];
            const Vec3& b = shape.triangles[i + 1];
            const Vec3& c = shape.triangles[i + 2];
            Vec3 n = glm::cross(b - a, c - a);
            float len = glm::length(n);
            // A triangle without area has no normal, and dividing by its length would give NaN.
            if (len <= 0.f) continue;
            for (const Vec3* v : {&a, &b, &c}) verts_.insert(verts_.end(), {v->x, v->y, v->z});
            // One area per triangle, beside its nine floats. Steep faces are kept as null area
            // because they still take up space in the heightfield.
            areas_.push_back(n.y / len > walkableUp ? RC_WALKABLE_AREA : RC_NULL_AREA);
        }
    }
    if (areas_.empty()) return true;

    RcPtr<rcHeightfield> solid(rcAllocHeightfield());
    if (!solid) return Fail(tileX, tileZ, "out of memory for the heightfield");
    if (!rcCreateHeightfield(ctx, *solid, side, side, bmin, bmax, cs, ch))
        return Fail(tileX, tileZ, "could not create the heightfield");
    if (!rcRasterizeTriangles(ctx, verts_.data(), areas_.data(), int(areas_.size()), *solid, walkableClimb))
        return Fail(tileX, tileZ, "could not rasterise the ground");
    // This pass can make spans walkable, while the next two only take walkability away, so it runs
    // first.
    rcFilterLowHangingWalkableObstacles(ctx, walkableClimb, *solid);
    rcFilterLedgeSpans(ctx, walkableHeight, walkableClimb, *solid);
    rcFilterWalkableLowHeightSpans(ctx, walkableHeight, *solid);

    RcPtr<rcCompactHeightfield> open(rcAllocCompactHeightfield());
    if (!open) return Fail(tileX, tileZ, "out of memory for the compact heightfield");
    if (!rcBuildCompactHeightfield(ctx, walkableHeight, walkableClimb, *solid, *open))
        return Fail(tileX, tileZ, "could not build the compact heightfield");
    // The later steps read only the compact field, so the solid one is released early to save
    // memory.
    solid.reset();

    // Obstacles are carved before the erosion so the agent radius is kept clear around them too.
    std::vector<float> outline;
    for (const NavShape& shape : shapes) {
        if (shape.kind != NavSourceKind::Obstacle || shape.footprint.size() < 3 ||
            !shape.bounds.OverlapsXZ(area))
            continue;
        outline.clear();
        for (const Vec2& p : shape.footprint) outline.insert(outline.end(), {p.x, 0.f, p.y});
        // Recast tests the floor height of each span against this range. An obstacle from 0 to 1
        // with agentHeight 2 blocks floors from -2 to 3, including ground it hangs too low above.
        rcMarkConvexPolyArea(ctx, outline.data(), int(shape.footprint.size()),
                             shape.bounds.min.y - settings_.agentHeight,
                             shape.bounds.max.y + settings_.agentHeight, RC_NULL_AREA, *open);
    }
    if (walkableRadius > 0 && !rcErodeWalkableArea(ctx, walkableRadius, *open))
        return Fail(tileX, tileZ, "could not erode the walkable area by the agent radius");
    // Layer regions need no distance field, so none is built. Cells in the border become border
    // regions and get no contours.
    if (!rcBuildLayerRegions(ctx, *open, border, kMinRegionCells))
        return Fail(tileX, tileZ, "could not build the regions");

    RcPtr<rcContourSet> contours(rcAllocContourSet());
    if (!contours) return Fail(tileX, tileZ, "out of memory for the contours");
    if (!rcBuildContours(ctx, *open, kMaxSimplificationError, int(kMaxEdgeLength / cs), *contours))
        return Fail(tileX, tileZ, "could not build the contours");
    // Nothing is left once erosion and the minimum region size have taken their share; an empty
    // tile is a valid result.
    if (contours->nconts == 0) return true;

    RcPtr<rcPolyMesh> polys(rcAllocPolyMesh());
    if (!polys) return Fail(tileX, tileZ, "out of memory for the polygon mesh");
    if (!rcBuildPolyMesh(ctx, *contours, DT_VERTS_PER_POLYGON, *polys))
        return Fail(tileX, tileZ, "could not build the polygon mesh");
    if (polys->npolys == 0) return true;
    RcPtr<rcPolyMeshDetail> detail(rcAllocPolyMeshDetail());
    if (!detail) return Fail(tileX, tileZ, "out of memory for the detail mesh");
    if (!rcBuildPolyMeshDetail(ctx, *polys, *open, kDetailSampleCells * cs, kDetailMaxErrorCells * ch,
                               *detail))
        return Fail(tileX, tileZ, "could not build the detail mesh");

    // Detour's default filter refuses polygons whose flags are 0.
    for (int i = 0; i < polys->npolys; ++i) {
        polys->flags[i] = kNavWalkFlag;
        polys->areas[i] = kNavGroundArea;
    }
    // Detour's vertex indices are 16 bits wide. It would refuse such a tile anyway, but without
    // saying why.
    if (polys->nverts >= 0xffff)
        return Fail(tileX, tileZ,
                    "has " + std::to_string(polys->nverts) +
                        " vertices, over Detour's limit; use a smaller tileSize");

    // The pointers are only borrowed: Detour copies everything into its own buffer, so polys and
    // detail can be freed on return.
    dtNavMeshCreateParams params{};
    params.verts = polys->verts;
    params.vertCount = polys->nverts;
    params.polys = polys->polys;
    params.polyAreas = polys->areas;
    params.polyFlags = polys->flags;
    params.polyCount = polys->npolys;
    params.nvp = polys->nvp;
    params.detailMeshes = detail->meshes;
    params.detailVerts = detail->verts;
    params.detailVertsCount = detail->nverts;
    params.detailTris = detail->tris;
    params.detailTriCount = detail->ntris;
    // These three are in world units, not the cell counts given to Recast above.
    params.walkableHeight = settings_.agentHeight;
    params.walkableRadius = settings_.agentRadius;
    params.walkableClimb = settings_.maxClimb;
    params.tileX = tileX;
    // Detour's second grid axis is called y; here it runs along z.
    params.tileY = tileZ;
    params.tileLayer = 0;
    // Recast has already taken the border off these bounds, so they describe the tile itself and
    // not the wider area that was rasterised.
    rcVcopy(params.bmin, polys->bmin);
    rcVcopy(params.bmax, polys->bmax);
    params.cs = cs;
    params.ch = ch;
    params.buildBvTree = true;
    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&params, &data, &size))
        return Fail(tileX, tileZ, "could not create the Detour tile data");
    out.Reset(data, size);
    return true;
}

}  // namespace wy
