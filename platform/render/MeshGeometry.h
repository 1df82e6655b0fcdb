#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Math.h"

namespace wy::render {

struct MeshVertex {
    Vec3 position{0.f};
    Vec3 normal{0.f, 1.f, 0.f};
    Vec2 uv{0.f};
};

// A named shape's offset of every vertex from the base mesh, applied in full at weight 100.
struct MeshBlendShape {
    std::string name;
    std::vector<Vec3> deltas;
};

// Triangles on the CPU, before they go to the GPU.
struct MeshGeometry {
    std::vector<MeshVertex> vertices;
    std::vector<uint32_t> indices;
    std::vector<MeshBlendShape> blendShapes;
    Vec3 boundsCenter{0.f};
    float boundsRadius = 0.f;

    void ComputeBounds();
    // The same triangles over one vertex per distinct position: depth-only passes need nothing else.
    MeshGeometry WeldedPositions() const;
    // -1 when there is no shape of that name.
    int BlendShapeIndex(std::string_view name) const;
};

// The generated shapes of MeshName (unit sized, centred); false for any other name.
bool GenerateMesh(std::string_view name, MeshGeometry& out);

// A Wavefront .obj file: v, vt, vn, f (polygons are fanned), o/g. An object named "blend.NAME" holds only
// positions, one per base position, and becomes the blend shape NAME. Faces without normals are flat.
bool LoadObj(const std::filesystem::path& file, MeshGeometry& out, std::string& error);
bool ParseObj(std::string_view text, MeshGeometry& out, std::string& error);

}  // namespace wy::render
