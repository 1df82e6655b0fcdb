#include "platform/render/gl/SpriteAtlas.h"

#include <algorithm>
#include <vector>

#include "platform/render/MipChain.h"

namespace wy::render::gl {
namespace {

// Each image is framed by copies of its own edge pixels, so filtering never reaches a neighbour.
constexpr int kPadding = 4;
// Mipmaps blend neighbours at their smallest levels; the sprites are never drawn that small.
constexpr int kLevels = 3;
// Frames start and end on multiples of this, so each frame's smaller levels are made from the frame
// alone: the atlas's mipmaps are kept up to date per frame, on the processor.
constexpr int kAlign = 1 << kLevels;

int AlignUp(int v) {
    return (v + kAlign - 1) / kAlign * kAlign;
}

}  // namespace

SpriteAtlas::SpriteAtlas() {
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    for (int level = 0; level <= kLevels; ++level)
        glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, kSize >> level, kSize >> level, 0, GL_RGBA,
                     GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, kLevels);
}

SpriteAtlas::~SpriteAtlas() {
    if (texture_) glDeleteTextures(1, &texture_);
}

bool SpriteAtlas::Place(int width, int height, int& x, int& y) {
    int w = AlignUp(width + 2 * kPadding), h = AlignUp(height + 2 * kPadding);
    if (w > kSize || h > kSize) return false;
    if (x_ + w > kSize) {
        x_ = 0;
        y_ += rowHeight_;
        rowHeight_ = 0;
    }
    if (y_ + h > kSize) return false;
    x = x_;
    y = y_;
    x_ += w;
    rowHeight_ = std::max(rowHeight_, h);
    return true;
}

bool SpriteAtlas::Add(const Image& image, Vec2& uvMin, Vec2& uvMax) {
    int x = 0, y = 0;
    if (image.empty() || !Place(image.width, image.height, x, y)) return false;
    const int w = AlignUp(image.width + 2 * kPadding), h = AlignUp(image.height + 2 * kPadding);
    Image frame{w, h, std::vector<uint8_t>(size_t(w) * size_t(h) * 4)};
    std::vector<uint8_t>& framed = frame.rgba;
    for (int row = 0; row < h; ++row) {
        int sy = std::clamp(row - kPadding, 0, image.height - 1);
        for (int col = 0; col < w; ++col) {
            int sx = std::clamp(col - kPadding, 0, image.width - 1);
            const uint8_t* from = &image.rgba[(size_t(sy) * size_t(image.width) + size_t(sx)) * 4];
            std::copy_n(from, 4, &framed[(size_t(row) * size_t(w) + size_t(col)) * 4]);
        }
    }
    glBindTexture(GL_TEXTURE_2D, texture_);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexSubImage2D(GL_TEXTURE_2D, 0, x, y, w, h, GL_RGBA, GL_UNSIGNED_BYTE, framed.data());
    for (int level = 1; level <= kLevels; ++level) {
        frame = HalveImage(frame);
        glTexSubImage2D(GL_TEXTURE_2D, level, x >> level, y >> level, frame.width, frame.height, GL_RGBA,
                        GL_UNSIGNED_BYTE, frame.rgba.data());
    }
    uvMin = Vec2(float(x + kPadding), float(y + kPadding)) / float(kSize);
    uvMax = Vec2(float(x + kPadding + image.width), float(y + kPadding + image.height)) / float(kSize);
    return true;
}

bool SpriteAtlas::AddAlpha(const uint8_t* pixels, int width, int height, Vec2& uvMin, Vec2& uvMax) {
    Image image{width, height, std::vector<uint8_t>(size_t(width) * size_t(height) * 4, 255)};
    for (size_t i = 0; i < size_t(width) * size_t(height); ++i) image.rgba[i * 4 + 3] = pixels[i];
    return Add(image, uvMin, uvMax);
}

}  // namespace wy::render::gl
