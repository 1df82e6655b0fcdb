#include "platform/render/gl/SpriteBatch.h"

#include <cstddef>

namespace wy::render::gl {

SpriteBatch::SpriteBatch() {
    glGenVertexArrays(1, &vao_);
    glGenBuffers(1, &buffer_);
    glBindVertexArray(vao_);
    glBindBuffer(GL_ARRAY_BUFFER, buffer_);
    const GLsizei stride = sizeof(SpriteVertex);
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
    if (texture == texture_ && !runs_.empty()) return;
    texture_ = texture;
    if (!runs_.empty() && runs_.back().count == 0) {
        runs_.back().texture = texture;
        return;
    }
    runs_.push_back({texture, vertices_.size(), 0});
}

void SpriteBatch::Triangle(const SpriteVertex& a, const SpriteVertex& b, const SpriteVertex& c) {
    if (runs_.empty()) runs_.push_back({texture_, vertices_.size(), 0});
    vertices_.insert(vertices_.end(), {a, b, c});
    runs_.back().count += 3;
}

void SpriteBatch::Quad(const SpriteVertex& a, const SpriteVertex& b, const SpriteVertex& c,
                       const SpriteVertex& d) {
    Triangle(a, b, c);
    Triangle(a, c, d);
}

int SpriteBatch::Flush() {
    int calls = 0;
    if (!vertices_.empty()) {
        glBindVertexArray(vao_);
        glBindBuffer(GL_ARRAY_BUFFER, buffer_);
        size_t bytes = vertices_.size() * sizeof(SpriteVertex);
        if (bytes > capacity_) capacity_ = bytes * 2;
        // Orphaned every time, so the driver never waits on the previous frame's draws.
        glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(capacity_), nullptr, GL_STREAM_DRAW);
        glBufferSubData(GL_ARRAY_BUFFER, 0, GLsizeiptr(bytes), vertices_.data());
        glActiveTexture(GL_TEXTURE0);
        for (const Run& run : runs_) {
            if (!run.count) continue;
            glBindTexture(GL_TEXTURE_2D, run.texture);
            glDrawArrays(GL_TRIANGLES, GLint(run.first), GLsizei(run.count));
            ++calls;
        }
        glBindVertexArray(0);
    }
    vertices_.clear();
    runs_.clear();
    return calls;
}

}  // namespace wy::render::gl
