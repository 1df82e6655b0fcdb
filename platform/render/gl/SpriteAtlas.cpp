#include "platform/render/gl/SpriteAtlas.h"

#include <algorithm>
#include <vector>

namespace wy::render::gl {
namespace {

// Each image is framed by copies of its own edge pixels, so filtering never reaches a neighbour.
constexpr int kPadding = 4;

}  // namespace

SpriteAtlas::SpriteAtlas() {
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kSize, kSize, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    // Mipmaps blend neighbours at their smallest levels; the sprites are never drawn that small.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 3);
    dirty_ = true;
}

SpriteAtlas::~SpriteAtlas() {
    if (texture_) glDeleteTextures(1, &texture_);
}

bool SpriteAtlas::Place(int width, int height, int& x, int& y) {
    int w = width + 2 * kPadding, h = height + 2 * kPadding;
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
    const int w = image.width + 2 * kPadding, h = image.height + 2 * kPadding;
    std::vector<uint8_t> framed(size_t(w) * size_t(h) * 4);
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
    uvMin = Vec2(float(x + kPadding), float(y + kPadding)) / float(kSize);
    uvMax = Vec2(float(x + kPadding + image.width), float(y + kPadding + image.height)) / float(kSize);
    dirty_ = true;
    return true;
}

bool SpriteAtlas::AddAlpha(const uint8_t* pixels, int width, int height, Vec2& uvMin, Vec2& uvMax) {
    Image image{width, height, std::vector<uint8_t>(size_t(width) * size_t(height) * 4, 255)};
    for (size_t i = 0; i < size_t(width) * size_t(height); ++i) image.rgba[i * 4 + 3] = pixels[i];
    return Add(image, uvMin, uvMax);
}

void SpriteAtlas::Prepare() {
    if (!dirty_) return;
    glBindTexture(GL_TEXTURE_2D, texture_);
    glGenerateMipmap(GL_TEXTURE_2D);
    dirty_ = false;
}

}  // namespace wy::render::gl
