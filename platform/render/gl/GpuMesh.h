#pragma once
#include "platform/render/MeshGeometry.h"
#include "platform/render/gl/Gl.h"

namespace wy::render::gl {

// A mesh's vertex and index buffers in a vertex array; instance attributes are bound per draw.
class GpuMesh {
public:
    GpuMesh() = default;
    ~GpuMesh();
    GpuMesh(const GpuMesh&) = delete;
    GpuMesh& operator=(const GpuMesh&) = delete;

    void Upload(const MeshGeometry& geometry, bool dynamic = false);
    // New positions and normals for the same topology (a morphed blend shape).
    void UpdateVertices(const std::vector<MeshVertex>& vertices);
    // Binds the vertex array with the instance attributes at `instanceOffset` in `instanceBuffer`.
    void Bind(GLuint instanceBuffer, size_t instanceOffset) const;
    void DrawInstanced(int instances) const;

    int indexCount() const { return indexCount_; }
    Vec3 boundsCenter() const { return boundsCenter_; }
    float boundsRadius() const { return boundsRadius_; }

private:
    GLuint vao_ = 0, vertices_ = 0, indices_ = 0;
    int indexCount_ = 0;
    Vec3 boundsCenter_{0.f};
    float boundsRadius_ = 0.f;
};

// Per instance: a column-major model matrix and a colour.
struct InstanceData {
    float model[16];
    float color[4];
};

}  // namespace wy::render::gl
