#pragma once
#include <cstdint>
#include <memory>
#include <string>

#include "platform/content/Reflection.h"
#include "platform/nav/NavBounds.h"
#include "platform/nav/NavQuery.h"
#include "platform/scene/Component.h"

namespace wy {

// A tiled navigation mesh built at run time from the NavMeshSource boxes on its object and its active
// descendants, in world space. While disabled its mesh takes no part in queries. Setting changes take effect
// at the next BuildNavMesh.
// Where a surface takes its sources from: its own object tree, or every active object of the scene
// (for ground that arrives as new scene roots, like a level loaded at run time).
enum class NavCollectObjects { Children, All };
WY_ENUM(NavCollectObjects, Children, All)

class NavMeshSurface : public Component {
public:
    float agentRadius = 0.5f;
    float agentHeight = 2.f;
    float maxClimb = 0.4f;
    float maxSlope = 45.f;  // degrees
    float cellSize = 0.25f;
    float cellHeight = 0.1f;
    int tileSize = 64;  // cells along a tile's side
    bool buildOnStart = true;
    NavCollectObjects collectObjects = NavCollectObjects::Children;

    NavMeshSurface();
    ~NavMeshSurface() override;

    // Rebuilds every tile over the sources' area; the tile grid is laid out anew. A tile whose sources,
    // place and settings are as at its last build is taken from that build, not voxelised again.
    bool BuildNavMesh();
    // Rebuilds the one tile under the point (its x/z), from the sources as they are now.
    bool RebuildTile(const Vec3& worldPosition);
    // Rebuilds the tiles touching the box (x/z): a building that fell, a gate that opened.
    bool UpdateArea(const NavBounds& bounds);
    void RemoveData();

    bool hasNavMesh() const;
    // Enabled, active and built: only then do queries and agents use it.
    bool isQueryable() const;
    // Changes with every build and tile rebuild, so agents know to plan again.
    uint32_t version() const { return version_; }
    int tileCount() const;
    // Tiles the last build or update took from an earlier build instead of voxelising them again.
    int reusedTileCount() const { return reusedTiles_; }
    int polyCount() const;
    // The tile grid's area, empty before a build.
    NavBounds gridBounds() const;
    // Of every tile's data: two builds from the same sources give the same number.
    uint64_t meshHash() const;
    // Null without a mesh.
    const NavQuery* query() const;
    // The name errors use: NavMeshSurface "/Level".
    std::string Describe() const;

    void OnEnable() override;
    void Start() override;
    void OnDisable() override;

private:
    struct Mesh;
    bool RebuildTiles(int x0, int z0, int x1, int z1);
    void GatherShapes(std::vector<struct NavShape>& out) const;

    struct TileCache;

    std::unique_ptr<Mesh> mesh_;
    std::unique_ptr<TileCache> tiles_;  // each tile as last built, kept across builds
    uint32_t version_ = 0;
    int reusedTiles_ = 0;
    bool registered_ = false;

    WY_COMPONENT(NavMeshSurface, 0, agentRadius, agentHeight, maxClimb, maxSlope, cellSize, cellHeight,
                 tileSize, buildOnStart, collectObjects)
};

}  // namespace wy
