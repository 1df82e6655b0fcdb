/*
 * Keeps one mesh in GL buffers and draws many instances of it per call. Upload fills the vertex
 * and index buffers and records the layout in a vertex array. Bind then points the per-instance
 * attributes at a range of a caller's buffer, and DrawInstanced draws with whatever Bind left set,
 * so the two go in that order.
 */
#include "platform/render/gl/GpuMesh.h"

#include <cstddef>

namespace wy::render::gl {

GpuMesh::~GpuMesh() {
    if (vao_) glDeleteVertexArrays(1, &vao_);
    if (vertices_) glDeleteBuffers(1, &vertices_);
    if (indices_) glDeleteBuffers(1, &indices_);
}

void GpuMesh::Upload(const MeshGeometry& g, bool dynamic) {
    if (!vao_) {
        glGenVertexArrays(1, &vao_);
        glGenBuffers(1, &vertices_);
        glGenBuffers(1, &indices_);
    }
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, vertices_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(g.vertices.size() * sizeof(MeshVertex)), g.vertices.data(),
                 dynamic ? GL_DYNAMIC_DRAW : GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, indices_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(g.indices.size() * sizeof(uint32_t)), g.indices.data(),
                 GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex),
                          (void*)offsetof(MeshVertex, position));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), (void*)offsetof(MeshVertex, normal));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 2, GL_FLOAT, GL_FALSE, sizeof(MeshVertex), (void*)offsetof(MeshVertex, uv));
    // Locations 3 to 7 advance once per instance. Only Bind gives them a buffer and offset.
    for (GLuint i = 3; i <= 7; ++i) {
        glEnableVertexAttribArray(i);
        glVertexAttribDivisor(i, 1);
    }
    // Unbinding keeps later element-buffer binds from changing this vertex array.
    glBindVertexArray(0);
    indexCount_ = int(g.indices.size());
    boundsCenter_ = g.boundsCenter;
    boundsRadius_ = g.boundsRadius;
}

// Overwrites in place, so there can be no more vertices than Upload was given; indices and bounds
// stay.
void GpuMesh::UpdateVertices(const std::vector<MeshVertex>& vertices) {
    glBindBuffer(GL_ARRAY_BUFFER, vertices_);
    glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(vertices.size() * sizeof(MeshVertex)), vertices.data());
}

// An instance is 80 bytes: at offset 240 the matrix columns start at 240, 256, 272 and 288, the
// colour at 304.
void GpuMesh::Bind(GLuint instanceBuffer, size_t offset) const {
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, instanceBuffer);
    const GLsizei stride = sizeof(InstanceData);
    for (GLuint i = 0; i < 4; ++i)
        glVertexAttribPointer(3 + i, 4, GL_FLOAT, GL_FALSE, stride, (void*)(offset + i * 4 * sizeof(float)));
    glVertexAttribPointer(7, 4, GL_FLOAT, GL_FALSE, stride, (void*)(offset + offsetof(InstanceData, color)));
}

void GpuMesh::DrawInstanced(int instances) const {
    glDrawElementsInstanced(GL_TRIANGLES, indexCount_, GL_UNSIGNED_INT, nullptr, instances);
}

}  // namespace wy::render::gl
