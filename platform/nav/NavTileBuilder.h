#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "platform/core/Math.h"
#include "platform/nav/NavShape.h"

class rcContext;

namespace wy {

// World-unit settings of a build and the cell counts Recast wants from them.
struct NavBuildSettings {
    float agentRadius = 0.5f;
    float agentHeight = 2.f;
    float maxClimb = 0.4f;
    float maxSlope = 45.f;
    float cellSize = 0.25f;
    float cellHeight = 0.1f;
    int tileSize = 64;  // cells along a tile's side

    // Empty when these settings can build, else what is wrong with them.
    std::string Problem() const;
    int walkableHeightCells() const;
    int walkableClimbCells() const;
    int walkableRadiusCells() const;
    int borderCells() const { return walkableRadiusCells() + 3; }
    float tileWorldSize() const { return float(tileSize) * cellSize; }
};

// One tile's Detour data; freed unless handed to a mesh with Release().
class NavTileData {
public:
    NavTileData() = default;
    ~NavTileData();
    NavTileData(const NavTileData&) = delete;
    NavTileData& operator=(const NavTileData&) = delete;

    void Reset(unsigned char* data = nullptr, int size = 0);
    unsigned char* Release();
    unsigned char* data() const { return data_; }
    int size() const { return size_; }
    bool empty() const { return data_ == nullptr; }

private:
    unsigned char* data_ = nullptr;
    int size_ = 0;
};

// Voxelises the shapes over one tile of the grid and turns the walkable cells into Detour tile data.
class NavTileBuilder {
public:
    NavTileBuilder(rcContext& context, const NavBuildSettings& settings, std::string owner);

    // The tile at (tileX, tileZ) covers x/z from `tileMin` one tile side on; heights span minY to maxY.
    // `out` stays empty for a tile with no walkable ground. False on a failure, which is reported.
    bool Build(int tileX, int tileZ, const Vec3& tileMin, float maxY, const std::vector<NavShape>& shapes,
               NavTileData& out);
    // Of everything Build reads for that tile (settings, place, the shapes it sees): equal inputs build
    // equal tiles, so a tile whose input has not changed need not be built again.
    uint64_t InputHash(int tileX, int tileZ, const Vec3& tileMin, float maxY,
                       const std::vector<NavShape>& shapes) const;

private:
    // The tile with its border: what of the shapes this tile sees.
    NavBounds SeenArea(const Vec3& tileMin, float maxY) const;
    bool Fail(int tileX, int tileZ, const std::string& what) const;

    rcContext& context_;
    NavBuildSettings settings_;
    std::string owner_;
    std::vector<float> verts_;
    std::vector<unsigned char> areas_;
};

}  // namespace wy
