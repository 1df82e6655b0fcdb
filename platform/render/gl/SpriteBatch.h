#pragma once
#include <functional>
#include <vector>

#include "platform/core/Math.h"
#include "platform/render/gl/Gl.h"

namespace wy::render::gl {

struct SpriteVertex {
    Vec3 position;
    Vec2 uv;
    Vec4 color;
    float mode;  // 0 image, 1 text, 2 outlined text, 3 flat colour
};

// Which fragment program a triangle needs: a software rasteriser runs every branch of a shader, so each
// kind of sprite has its own.
enum class SpriteKind { Image, Text, Flat };
constexpr float kFlatMode = 3.f;
SpriteKind KindOf(float mode);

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
    // Draws what is queued, calling `use` before each run whose kind differs from the last; returns the
    // draw calls made.
    int Flush(const std::function<void(SpriteKind)>& use);

private:
    GLuint vao_ = 0, buffer_ = 0;
    size_t capacity_ = 0;
    GLuint texture_ = 0;
    std::vector<SpriteVertex> vertices_;
    struct Run {
        GLuint texture;
        SpriteKind kind;
        size_t first, count;
    };
    std::vector<Run> runs_;
};

}  // namespace wy::render::gl
