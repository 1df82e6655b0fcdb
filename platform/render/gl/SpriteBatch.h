#pragma once
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/gl/Gl.h"

namespace wy::render::gl {

struct SpriteVertex {
    Vec3 position;
    Vec2 uv;
    Vec4 color;
    float mode;  // 0 image, 1 text, 2 outlined text
};

// Collects textured triangles and draws each run of one texture in one call.
class SpriteBatch {
public:
    SpriteBatch();
    ~SpriteBatch();
    SpriteBatch(const SpriteBatch&) = delete;
    SpriteBatch& operator=(const SpriteBatch&) = delete;

    void SetTexture(GLuint texture);
    void Triangle(const SpriteVertex& a, const SpriteVertex& b, const SpriteVertex& c);
    // Corners counter-clockwise from the bottom left.
    void Quad(const SpriteVertex& a, const SpriteVertex& b, const SpriteVertex& c, const SpriteVertex& d);
    // Draws what is queued; returns the draw calls made.
    int Flush();

private:
    GLuint vao_ = 0, buffer_ = 0;
    size_t capacity_ = 0;
    GLuint texture_ = 0;
    std::vector<SpriteVertex> vertices_;
    struct Run {
        GLuint texture;
        size_t first, count;
    };
    std::vector<Run> runs_;
};

}  // namespace wy::render::gl
