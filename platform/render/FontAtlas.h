#pragma once
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/Math.h"

namespace wy::render {

// One glyph quad of laid-out text: positions in text units from the block's top-left, y up.
struct GlyphQuad {
    Vec2 min{0.f}, max{0.f};
    Vec2 uvMin{0.f}, uvMax{0.f};
};

struct TextLayout {
    std::vector<GlyphQuad> quads;
    Vec2 size{0.f};  // the block's width and height
};

// Signed-distance glyphs of one TrueType font in a single-channel atlas, so text stays sharp at every size
// and can carry an outline. Distance 0.5 in the atlas is the glyph's edge.
class FontAtlas {
public:
    bool Load(const std::filesystem::path& file, std::string& error);
    bool loaded() const { return !pixels_.empty(); }

    // Lines break at '\n', and at spaces past `maxWidth` when it is above 0. `fontSize` is the em height;
    // `alignX` places each line in the block: 0 left, 0.5 centred, 1 right.
    TextLayout Layout(std::string_view utf8, float fontSize, float maxWidth = 0.f, float alignX = 0.f) const;
    float LineHeight(float fontSize) const { return lineHeight_ * fontSize / kBakeSize; }

    int width() const { return width_; }
    int height() const { return height_; }
    const std::vector<uint8_t>& pixels() const { return pixels_; }

    // The font named by $WY_FONT, else DejaVu Sans as the setup script installs it; empty when none is found.
    static std::filesystem::path DefaultFontPath();

    static constexpr float kBakeSize = 48.f;

private:
    struct Glyph {
        float advance = 0.f;
        Vec2 offset{0.f};  // the bitmap's top-left from the pen, y down, baked pixels
        Vec2 size{0.f};
        Vec2 uvMin{0.f}, uvMax{0.f};
    };
    const Glyph* Find(uint32_t codepoint) const;

    std::unordered_map<uint32_t, Glyph> glyphs_;
    std::unordered_map<uint64_t, float> kerning_;
    std::vector<uint8_t> pixels_;
    int width_ = 0, height_ = 0;
    float ascent_ = 0.f, lineHeight_ = 0.f;
};

// The next code point of UTF-8 text; malformed bytes read as U+FFFD one at a time.
uint32_t NextCodepoint(std::string_view text, size_t& i);

}  // namespace wy::render
