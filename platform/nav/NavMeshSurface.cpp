/*
 * Builds a tiled Detour mesh from the walkable and obstacle boxes in the scene and keeps it
 * current as they change. BuildNavMesh sizes the grid from the walkable ground and creates an
 * empty mesh; RebuildTile and UpdateArea pick tiles of that existing grid. All three gather shapes
 * and end in RebuildTiles, which hashes each tile's input and builds only the tiles whose input
 * changed. Each of them raises version_, by which agents notice that their polygons and paths may
 * be outdated.
 */
#include "platform/nav/NavMeshSurface.h"

#include <cmath>
#include <cstring>
#include <map>
#include <utility>
#include <vector>

#include <DetourAlloc.h>
#include <DetourNavMesh.h>

#include "platform/core/Log.h"
#include "platform/nav/NavBuildContext.h"
#include "platform/nav/NavMeshRegistry.h"
#include "platform/nav/NavShape.h"
#include "platform/nav/NavStatus.h"
#include "platform/nav/NavTileBuilder.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace wy {
namespace {

// A 32-bit reference shares its bits between salt, tile and polygon; Detour needs 10 for the salt.
constexpr int kRefBits = 32 - 10;
// Leaves at least 22 - 14 = 8 bits for polygons, or 256 in each tile.
constexpr int kMaxTileBits = 14;

// The smallest number of bits that can number count items: 1 gives 0, 5 and 8 both give 3.
int BitsFor(int count) {
    int bits = 0;
    while ((1 << bits) < count) ++bits;
    return bits;
}

struct WalkableSpan {
    NavBounds bounds;
    bool any = false;
};

// Obstacles are left out: they cut into ground but don't enlarge the grid.
WalkableSpan WalkableBounds(const std::vector<NavShape>& shapes) {
    WalkableSpan span;
    for (const NavShape& s : shapes) {
        if (s.kind != NavSourceKind::Walkable) continue;
        // Starts from the first box, since encapsulating into the default one would stretch the
        // span to the world origin.
        if (!span.any) span.bounds = s.bounds;
        span.bounds.Encapsulate(s.bounds);
        span.any = true;
    }
    return span;
}

}  // namespace

// Everything that is replaced together on a full build. It owns nav; dtFreeNavMesh accepts null,
// so a Mesh dropped before the allocation is fine.
struct NavMeshSurface::Mesh {
    explicit Mesh(const std::string& owner) : query(owner) {}
    ~Mesh() { dtFreeNavMesh(nav); }

    dtNavMesh* nav = nullptr;
    NavQuery query;
    NavBuildSettings settings;
    // The grid's lowest corner, fixed until the next full build because tile coordinates are
    // counted from it.
    Vec3 origin{0.f};
    float tileWorld = 0.f;
    int tilesX = 0;
    int tilesZ = 0;
    // Top of the volume tiles are built in; partial rebuilds may raise it but never lower it.
    float maxY = 0.f;
    std::vector<NavShape> shapes;  // the last gathered, reused as scratch
};

// Each tile's data as Detour first had it (Detour writes links into the copy it owns), with the hash of
// the input it was built from.
struct NavMeshSurface::TileCache {
    struct Tile {
        uint64_t input = 0;
        std::vector<unsigned char> data;  // empty: no walkable ground there
    };
    // Held by the surface rather than by Mesh, so it outlives RemoveData and full builds, and
    // unchanged tiles can be copied into a new mesh.
    std::map<std::pair<int, int>, Tile> tiles;
};

NavMeshSurface::NavMeshSurface() : tiles_(std::make_unique<TileCache>()) {}
// Defined here because deleting Mesh and TileCache needs their complete types.
NavMeshSurface::~NavMeshSurface() = default;

std::string NavMeshSurface::Describe() const {
    return "NavMeshSurface \"" + transform()->Path() + "\"";
}

void NavMeshSurface::OnEnable() {
    scene()->Service<NavMeshRegistry>().Add(*this);
    registered_ = true;
}

void NavMeshSurface::OnDisable() {
    if (auto* registry = scene()->FindService<NavMeshRegistry>()) registry->Remove(*this);
    registered_ = false;
}

// A mesh built earlier by other code is kept rather than built a second time.
void NavMeshSurface::Start() {
    if (buildOnStart && !mesh_) BuildNavMesh();
}

bool NavMeshSurface::hasNavMesh() const {
    return mesh_ != nullptr;
}

bool NavMeshSurface::isQueryable() const {
    return mesh_ && registered_ && isActiveAndEnabled();
}

// Null before the first build. The pointer dies with the mesh, at the next successful BuildNavMesh
// or RemoveData.
const NavQuery* NavMeshSurface::query() const {
    return mesh_ ? &mesh_->query : nullptr;
}

void NavMeshSurface::RemoveData() {
    if (!mesh_) return;
    mesh_.reset();
    ++version_;
}

// Appends to out, so callers that reuse a vector clear it first. Outside Children mode it gathers
// from every active root of the scene, not just from this object.
void NavMeshSurface::GatherShapes(std::vector<NavShape>& out) const {
    if (collectObjects == NavCollectObjects::Children) {
        GatherNavShapes(*gameObject(), out);
        return;
    }
    for (GameObject* root : scene()->roots())
        if (root->activeInHierarchy()) GatherNavShapes(*root, out);
}

// Everything up to the swap works on a new Mesh, so a failure there leaves the old mesh in use.
// After the swap, false means that some tiles failed while the new mesh stays in place.
bool NavMeshSurface::BuildNavMesh() {
    const std::string owner = Describe();
    NavBuildSettings settings{agentRadius, agentHeight, maxClimb, maxSlope, cellSize, cellHeight, tileSize};
    if (std::string problem = settings.Problem(); !problem.empty()) {
        Log::Error(owner + ": cannot build navigation: " + problem);
        return false;
    }
    std::vector<NavShape> shapes;
    GatherShapes(shapes);
    WalkableSpan walkable = WalkableBounds(shapes);
    if (!walkable.any) {
        Log::Error(owner + ": has no walkable NavMeshSource under it to build navigation from");
        return false;
    }

    // Starts one step below the lowest ground: with ground at 0 and a cell height of 0.2, minY is
    // -0.2 + 0.002 = -0.198.
    const NavBounds& area = walkable.bounds;
    // On a whole number of cell heights (less a hair), so ground at such heights voxelises exactly.
    float minY = (std::floor(area.min.y / settings.cellHeight) - 1.f) * settings.cellHeight +
                 settings.cellHeight * 0.01f;
    float maxY = area.max.y + settings.agentHeight;
    // Recast stores span heights in a fixed number of bits, so a taller volume can't be
    // represented.
    if ((maxY - minY) / settings.cellHeight >= float(RC_SPAN_MAX_HEIGHT)) {
        Log::Error(owner + ": walkable ground spans " + std::to_string(maxY - minY) +
                   " m of height, too many cellHeight steps; raise cellHeight");
        return false;
    }
    float tileWorld = settings.tileWorldSize();
    // Rounds up so the last, partly filled tile is included: 25 m of ground with 10 m tiles takes
    // 3. Ground of no width still gets one tile.
    int tilesX = std::max(1, int(std::ceil((area.max.x - area.min.x) / tileWorld)));
    int tilesZ = std::max(1, int(std::ceil((area.max.z - area.min.z) / tileWorld)));
    int tileBits = BitsFor(tilesX * tilesZ);
    if (tileBits > kMaxTileBits) {
        Log::Error(owner + ": navigation needs " + std::to_string(tilesX * tilesZ) + " tiles, over " +
                   std::to_string(1 << kMaxTileBits) + "; raise tileSize or cellSize");
        return false;
    }

    auto mesh = std::make_unique<Mesh>(owner);
    mesh->settings = settings;
    mesh->origin = Vec3(area.min.x, minY, area.min.z);
    mesh->tileWorld = tileWorld;
    mesh->tilesX = tilesX;
    mesh->tilesZ = tilesZ;
    mesh->maxY = maxY;
    mesh->shapes = std::move(shapes);
    mesh->nav = dtAllocNavMesh();
    if (!mesh->nav) {
        Log::Error(owner + ": out of memory for the navigation mesh");
        return false;
    }
    dtNavMeshParams params{};
    params.orig[0] = mesh->origin.x;
    params.orig[1] = mesh->origin.y;
    params.orig[2] = mesh->origin.z;
    params.tileWidth = tileWorld;
    params.tileHeight = tileWorld;
    // Tile and polygon numbers share 22 bits. A 3 by 2 grid has 6 tiles and needs 3 bits, giving 8
    // tile slots and 2^19 polygons in each tile.
    params.maxTiles = 1 << tileBits;
    params.maxPolys = 1 << (kRefBits - tileBits);
    dtStatus status = mesh->nav->init(&params);
    if (dtStatusFailed(status)) {
        Log::Error(owner + ": navigation mesh init gave " + DescribeNavStatus(status));
        return false;
    }
    if (!mesh->query.Init(*mesh->nav)) return false;

    // References into the old mesh mean nothing in the new one, so the version has to change along
    // with the swap.
    mesh_ = std::move(mesh);
    ++version_;
    return RebuildTiles(0, 0, tilesX - 1, tilesZ - 1);
}

// Gathers all shapes again but rebuilds only the tile under the point, and only if its input
// changed.
bool NavMeshSurface::RebuildTile(const Vec3& worldPosition) {
    if (!mesh_) {
        Log::Error(Describe() + ": RebuildTile before any BuildNavMesh");
        return false;
    }
    // Floor rather than a plain cast: a point half a tile before the origin must give -1 and be
    // rejected, where truncation would give tile 0.
    int x = int(std::floor((worldPosition.x - mesh_->origin.x) / mesh_->tileWorld));
    int z = int(std::floor((worldPosition.z - mesh_->origin.z) / mesh_->tileWorld));
    if (x < 0 || z < 0 || x >= mesh_->tilesX || z >= mesh_->tilesZ) {
        Log::Error(Describe() + ": RebuildTile at (" + std::to_string(worldPosition.x) + ", " +
                   std::to_string(worldPosition.z) +
                   ") is outside the tile grid; BuildNavMesh covers new ground");
        return false;
    }
    mesh_->shapes.clear();
    GatherShapes(mesh_->shapes);
    // Raised even if the tile turns out unchanged, so agents on this surface attach and plan
    // again.
    ++version_;
    return RebuildTiles(x, z, x, z);
}

bool NavMeshSurface::UpdateArea(const NavBounds& bounds) {
    if (!mesh_) {
        Log::Error(Describe() + ": UpdateArea before any BuildNavMesh");
        return false;
    }
    // A change reaches as far as the tile borders that see it.
    float reach = float(mesh_->settings.borderCells()) * mesh_->settings.cellSize;
    auto cell = [&](float v, float origin) { return int(std::floor((v - origin) / mesh_->tileWorld)); };
    // With 8 m tiles from 0 and a reach of 1, a box from 7 to 7.5 widens to 6 to 8.5 and so covers
    // tiles 0 and 1. Clamping cuts off whatever lies beyond the grid.
    int x0 = std::max(0, cell(bounds.min.x - reach, mesh_->origin.x));
    int z0 = std::max(0, cell(bounds.min.z - reach, mesh_->origin.z));
    int x1 = std::min(mesh_->tilesX - 1, cell(bounds.max.x + reach, mesh_->origin.x));
    int z1 = std::min(mesh_->tilesZ - 1, cell(bounds.max.z + reach, mesh_->origin.z));
    // A box wholly outside the grid leaves an empty range after clamping.
    if (x0 > x1 || z0 > z1) {
        Log::Error(Describe() + ": UpdateArea box is outside the tile grid; BuildNavMesh covers new ground");
        return false;
    }
    mesh_->shapes.clear();
    GatherShapes(mesh_->shapes);
    ++version_;
    return RebuildTiles(x0, z0, x1, z1);
}

// Both ends of the range are included. A tile that fails is logged or skipped and the rest still
// run, so false means at least one tile was not updated. Expects mesh_ to hold freshly gathered
// shapes.
bool NavMeshSurface::RebuildTiles(int x0, int z0, int x1, int z1) {
    Mesh& mesh = *mesh_;
    const std::string owner = Describe();
    // Ground raised since the full build must not be clipped; the height origin stays put.
    WalkableSpan walkable = WalkableBounds(mesh.shapes);
    if (walkable.any) mesh.maxY = std::max(mesh.maxY, walkable.bounds.max.y + mesh.settings.agentHeight);

    NavBuildContext context(owner);
    NavTileBuilder builder(context, mesh.settings, owner);
    bool ok = true;
    reusedTiles_ = 0;
    for (int z = z0; z <= z1; ++z) {
        for (int x = x0; x <= x1; ++x) {
            Vec3 tileMin(mesh.origin.x + float(x) * mesh.tileWorld, mesh.origin.y,
                         mesh.origin.z + float(z) * mesh.tileWorld);
            const uint64_t input = builder.InputHash(x, z, tileMin, mesh.maxY, mesh.shapes);
            // Zero when the mesh has no tile there, as for every tile right after a full build.
            dtTileRef old = mesh.nav->getTileRefAt(x, z, 0);
            auto cached = tiles_->tiles.find({x, z});
            NavTileData data;
            if (cached != tiles_->tiles.end() && cached->second.input == input) {
                ++reusedTiles_;
                // What the mesh holds there was built from this very input: nothing to do.
                if (old || cached->second.data.empty()) continue;
                const std::vector<unsigned char>& bytes = cached->second.data;
                // Allocated with Detour's own allocator, because the mesh will free the buffer
                // itself. It is a copy, so the cached bytes stay free of the links Detour writes.
                auto* copy = static_cast<unsigned char*>(dtAlloc(int(bytes.size()), DT_ALLOC_PERM));
                if (!copy) {
                    Log::Error(owner + ": out of memory for navigation tile (" + std::to_string(x) + ", " +
                               std::to_string(z) + ")");
                    ok = false;
                    continue;
                }
                std::memcpy(copy, bytes.data(), bytes.size());
                data.Reset(copy, int(bytes.size()));
            } else {
                // After a failed build no entry is left, so the next call builds this tile again
                // whatever its input.
                tiles_->tiles.erase({x, z});
                if (!builder.Build(x, z, tileMin, mesh.maxY, mesh.shapes, data)) {
                    ok = false;  // the old tile stays rather than leaving a hole
                    continue;
                }
            }
            // A tile Detour refused is built again next time.
            auto refused = [&](const char* doing, dtStatus status) {
                Log::Error(owner + ": " + doing + " navigation tile (" + std::to_string(x) + ", " +
                           std::to_string(z) + ") gave " + DescribeNavStatus(status));
                tiles_->tiles.erase({x, z});
                ok = false;
            };
            // Detour refuses a tile at an occupied grid position, so the old one goes first. If
            // the new data is empty nothing replaces it, and the ground there is gone.
            if (old) {
                if (dtStatus status = mesh.nav->removeTile(old, nullptr, nullptr); dtStatusFailed(status)) {
                    refused("removing", status);
                    continue;
                }
            }
            // Empty results are recorded too, so a tile without ground isn't built again until its
            // input changes.
            TileCache::Tile built{input, {}};
            if (!data.empty()) {
                // Must be copied before addTile, which writes links into the buffer.
                built.data.assign(data.data(), data.data() + data.size());
                // The mesh takes the buffer only on success, so Release has to wait for the status
                // check.
                dtStatus status = mesh.nav->addTile(data.data(), data.size(), DT_TILE_FREE_DATA, 0, nullptr);
                if (dtStatusFailed(status)) {
                    refused("adding", status);
                    continue;
                }
                data.Release();  // the mesh owns it now
            }
            // Recorded last, so an entry exists only for data the mesh has accepted or for an
            // empty tile.
            tiles_->tiles[{x, z}] = std::move(built);
        }
    }
    return ok;
}

int NavMeshSurface::tileCount() const {
    if (!mesh_) return 0;
    const dtNavMesh& nav = *mesh_->nav;
    int count = 0;
    // Walks all slots, a power of two that can exceed the grid; slots in use are those with a
    // header.
    for (int i = 0; i < nav.getMaxTiles(); ++i)
        if (const dtMeshTile* tile = nav.getTile(i); tile && tile->header) ++count;
    return count;
}

int NavMeshSurface::polyCount() const {
    if (!mesh_) return 0;
    const dtNavMesh& nav = *mesh_->nav;
    int count = 0;
    for (int i = 0; i < nav.getMaxTiles(); ++i)
        if (const dtMeshTile* tile = nav.getTile(i); tile && tile->header) count += tile->header->polyCount;
    return count;
}

// Covers whole tiles, so it can reach past the walkable ground: 25 m under 10 m tiles gives 30 m.
// Before any build it is a zero box.
NavBounds NavMeshSurface::gridBounds() const {
    if (!mesh_) return {};
    const Mesh& m = *mesh_;
    return {m.origin, Vec3(m.origin.x + float(m.tilesX) * m.tileWorld, m.maxY,
                           m.origin.z + float(m.tilesZ) * m.tileWorld)};
}

// Mixes every byte of every tile in slot order, with intended unsigned wraparound. The bytes
// include Detour's links, so the result depends on the mesh's state as well as on its ground.
// Without a mesh it is the starting value.
uint64_t NavMeshSurface::meshHash() const {
    uint64_t hash = 1469598103934665603ull;
    if (!mesh_) return hash;
    const dtNavMesh& nav = *mesh_->nav;
    for (int i = 0; i < nav.getMaxTiles(); ++i) {
        const dtMeshTile* tile = nav.getTile(i);
        if (!tile || !tile->header) continue;
        for (int b = 0; b < tile->dataSize; ++b) hash = (hash ^ tile->data[b]) * 1099511628211ull;
    }
    return hash;
}

}  // namespace wy
