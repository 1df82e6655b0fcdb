#pragma once
#include <cstdint>

#include "platform/core/Math.h"
#include "platform/render/PngFile.h"
#include "platform/render/gl/Gl.h"

namespace wy::render::gl {

// One texture for every sprite and the font, so the screen UI draws in a call or two: a software
// rasteriser pays dearly for each draw call. Images are packed in rows as they are first used, each with
// its own smaller levels.
class SpriteAtlas {
public:
    static constexpr int kSize = 2048;

    SpriteAtlas();
    ~SpriteAtlas();
    SpriteAtlas(const SpriteAtlas&) = delete;
    SpriteAtlas& operator=(const SpriteAtlas&) = delete;

    // False when the atlas is full. The rectangle is where the image landed, in texture coordinates.
    bool Add(const Image& image, Vec2& uvMin, Vec2& uvMax);
    // A one-channel image (the font's distances) as the alpha of white.
    bool AddAlpha(const uint8_t* pixels, int width, int height, Vec2& uvMin, Vec2& uvMax);
    GLuint id() const { return texture_; }

private:
    bool Place(int width, int height, int& x, int& y);

    GLuint texture_ = 0;
    int x_ = 0, y_ = 0, rowHeight_ = 0;
};

}  // namespace wy::render::gl
