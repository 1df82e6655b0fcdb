/*
 * Gathers sprite triangles in memory and draws them in the order they were added, joining
 * neighbours of the same kind and texture into one draw call. SetTexture applies to the triangles
 * added after it; Flush uploads all vertices at once, draws run by run and leaves the batch empty
 * for reuse. Triangles are never reordered, so later sprites land on top of earlier ones, and
 * alternating textures cost a call each.
 */
#include "platform/render/gl/SpriteBatch.h"

#include <cstddef>

namespace wy::render::gl {

// Modes are whole numbers held in floats, so the limits sit halfway between them: 0 is an image, 1
// and 2 are text, 3 is flat.
SpriteKind KindOf(float mode) {
    return mode < 0.5f ? SpriteKind::Image : mode < 2.5f ? SpriteKind::Text : SpriteKind::Flat;
}

SpriteBatch::SpriteBatch() {
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &buffer_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    const GLsizei stride = sizeof(SpriteVertex);
    // Locations follow the sprite vertex shader. The vertex array remembers the buffer as well, so
    // Flush can replace its storage without setting these again.
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(SpriteVertex, position));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 2, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(SpriteVertex, uv));
    glEnableVertexAttribArray(2);
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(SpriteVertex, color));
    glEnableVertexAttribArray(3);
    glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, stride, (void*)offsetof(SpriteVertex, mode));
    glBindVertexArray(0);
}

SpriteBatch::~SpriteBatch() {
    glDeleteVertexArrays(1, &vao_);
    glDeleteBuffers(1, &buffer_);
}

void SpriteBatch::SetTexture(GLuint texture) {
    texture_ = texture;
}

void SpriteBatch::Triangle(const SpriteVertex& a, const SpriteVertex& b, const SpriteVertex& c) {
    // Only the first vertex decides the kind, so all three must agree.
    SpriteKind kind = KindOf(a.mode);
    // Flat colours sample nothing, so they join the run before them whatever its texture.
    bool joins = !runs_.empty() && runs_.back().kind == kind &&
                 (kind == SpriteKind::Flat || runs_.back().texture == texture_);
    // A run starts where the vertices now end, which keeps runs back to back: two image quads on
    // one texture and then a flat quad give runs of 12 vertices from 0 and 6 from 12, two draws in
    // all.
    if (!joins) runs_.push_back({texture_, kind, vertices_.size(), 0});
    vertices_.insert(vertices_.end(), {a, b, c});
    runs_.back().count += 3;
}

void SpriteBatch::Quad(const SpriteVertex& a, const SpriteVertex& b, const SpriteVertex& c,
                       const SpriteVertex& d) {
    // Corners go round the edge in order; the quad is split along the diagonal from a to c.
    Triangle(a, b, c);
    Triangle(a, c, d);
}

// Calls `use` before the first run and whenever the kind changes, so the caller can switch
// programs there. Returns the number of draw calls made.
int SpriteBatch::Flush(const std::function<void(SpriteKind)>& use) {
    int calls = 0;
    if (!vertices_.empty()) {
        glBindVertexArray(vao_);
        glBindBuffer(GL_ARRAY_BUFFER, buffer_);
        size_t bytes = vertices_.size() * sizeof(SpriteVertex);
        // Doubling leaves room to grow: 10000 bytes set a capacity of 20000, and a later batch of
        // 15000 keeps it.
        if (bytes > capacity_) capacity_ = bytes * 2;
        // Orphaned every time, so the driver never waits on the previous frame's draws.
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(capacity_), nullptr, GL_STREAM_DRAW);
        glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), vertices_.data());
        glActiveTexture(GL_TEXTURE0);
        bool first = true;
        SpriteKind current = SpriteKind::Image;
        for (const Run& run : runs_) {
            if (!run.count) continue;
            // `first` is needed because `current` starts as Image: without it, a batch opening
            // with an image would be drawn with whatever program was bound.
            if (first || run.kind != current) use(run.kind);
            first = false;
            current = run.kind;
            if (run.kind != SpriteKind::Flat) glBindTexture(GL_TEXTURE_2D, run.texture);
            glDrawArrays(GL_TRIANGLES, GLint(run.first), GLsizei(run.count));
            ++calls;
        }
        glBindVertexArray(0);
    }
    // Clearing keeps the vectors' memory, so the next batch seldom has to allocate.
    vertices_.clear();
    runs_.clear();
    return calls;
}

}  // namespace wy::render::gl
