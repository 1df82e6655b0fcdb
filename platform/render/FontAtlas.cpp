/*
 * Bakes a font's glyphs into one distance-field atlas and lays out UTF-8 text as quads that sample
 * it. Load comes first, since Layout returns an empty result without an atlas: it bakes the glyphs
 * the font has, packs them in rows, copies them into the pixels and fills the glyph and kerning
 * tables. Layout then breaks the text into lines in baked pixels, measures them for alignment and
 * emits quads scaled to the requested size.
 */
#include "platform/render/FontAtlas.h"

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

#include <stb_truetype.h>

namespace wy::render {
namespace {

constexpr int kPadding = 8;
constexpr unsigned char kOnEdge = 128;
// Values drop by 128 / 8 = 16 per pixel outside the edge, so they reach 0 just where the padding
// ends.
constexpr float kDistanceScale = 128.f / kPadding;
constexpr int kAtlasWidth = 1024;
constexpr size_t kBakeThreads = 4;

std::vector<uint32_t> Codepoints() {
    std::vector<uint32_t> out;
    for (uint32_t c = 32; c < 127; ++c) out.push_back(c);
    for (uint32_t c = 160; c < 256; ++c) out.push_back(c);
    // U+FFFD is baked as well because Find falls back to it.
    for (uint32_t c : {0x2013u, 0x2014u, 0x2019u, 0x201Cu, 0x201Du, 0x2022u, 0x2026u, 0x20ACu, 0x2190u,
                       0x2191u, 0x2192u, 0x2193u, 0x25B6u, 0x2605u, 0x2713u, 0x2715u, 0xFFFDu})
        out.push_back(c);
    return out;
}

}  // namespace

// The caller must keep i below s.size(), as the first byte is read unchecked. Each call moves i on
// by at least one.
uint32_t NextCodepoint(std::string_view s, size_t& i) {
    auto byte = [&](size_t k) { return uint32_t(uint8_t(s[k])); };
    uint32_t c = byte(i);
    if (c < 0x80) {
        ++i;
        return c;
    }
    // The lead byte's top bits give the number of bytes that follow; -1 marks a stray continuation
    // byte or an invalid lead.
    int extra = (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : -1;
    // i + extra is the sequence's last byte, so a sequence cut off by the end of the text is
    // refused before it is read.
    if (extra < 0 || i + size_t(extra) >= s.size()) {
        ++i;
        return 0xFFFD;
    }
    // The mask keeps the lead's payload bits. For E2 82 AC that is 0x2, which grows to 0x82 and
    // then 0x20AC.
    uint32_t cp = c & (0x3Fu >> extra);
    for (int k = 1; k <= extra; ++k) {
        uint32_t b = byte(i + size_t(k));
        if ((b >> 6) != 0x2) {
            // Skipping just the lead lets a valid character right after it still be read.
            ++i;
            return 0xFFFD;
        }
        cp = (cp << 6) | (b & 0x3F);
    }
    i += size_t(extra) + 1;
    return cp;
}

std::filesystem::path FontAtlas::DefaultFontPath() {
    // An empty variable counts as unset. The path isn't checked here; Load reports one it cannot
    // open.
    if (const char* env = std::getenv("WY_FONT"); env && *env) return env;
    for (const char* p : {"/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf",
                          "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf"}) {
        std::error_code ec;
        if (std::filesystem::is_regular_file(p, ec)) return p;
    }
    return {};
}

bool FontAtlas::Load(const std::filesystem::path& file, std::string& error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        error = "cannot open the font " + file.string();
        return false;
    }
    // The font info points into this buffer, so it must live as long as font is used.
    std::vector<unsigned char> data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    stbtt_fontinfo font;
    // Both failures return before any member changes, so a font loaded earlier stays usable.
    if (data.empty() || !stbtt_InitFont(&font, data.data(), stbtt_GetFontOffsetForIndex(data.data(), 0))) {
        error = "not a TrueType font: " + file.string();
        return false;
    }
    float scale = stbtt_ScaleForPixelHeight(&font, kBakeSize);
    int ascent = 0, descent = 0, gap = 0;
    stbtt_GetFontVMetrics(&font, &ascent, &descent, &gap);
    ascent_ = float(ascent) * scale;
    // descent is normally negative, so subtracting it adds the part below the baseline.
    lineHeight_ = float(ascent - descent + gap) * scale;

    struct Baked {
        uint32_t cp;
        int index;
        unsigned char* bitmap;
        int w, h, x, y;
        Glyph glyph;
    };
    std::vector<Baked> baked;
    for (uint32_t cp : Codepoints()) {
        int index = stbtt_FindGlyphIndex(&font, int(cp));
        // Index 0 means the font lacks the character; leaving it out lets Find choose a fallback.
        // The space stays regardless, so that it can advance the pen.
        if (index == 0 && cp != ' ') continue;
        baked.push_back({cp, index, nullptr, 0, 0, 0, 0, {}});
    }
    // The distance fields are most of the program's start: each glyph's is made on its own, a few threads
    // share them out (the font is only read), and the result is the same in any order.
    auto bake = [&](size_t first, size_t step) {
        // Each thread takes every step-th glyph from its own start, so no two write the same
        // entry. The vector must not grow while they run.
        for (size_t i = first; i < baked.size(); i += step) {
            Baked& b = baked[i];
            int index = b.index;
            int advance = 0, bearing = 0, xoff = 0, yoff = 0;
            stbtt_GetGlyphHMetrics(&font, index, &advance, &bearing);
            b.glyph.advance = float(advance) * scale;
            b.bitmap = stbtt_GetGlyphSDF(&font, scale, index, kPadding, kOnEdge, kDistanceScale, &b.w, &b.h,
                                         &xoff, &yoff);
            b.glyph.offset = Vec2(float(xoff), float(yoff));
            b.glyph.size = Vec2(float(b.w), float(b.h));
        }
    };
    // hardware_concurrency may return 0, which becomes 1: this thread then bakes everything
    // itself.
    const size_t threads = std::clamp<size_t>(std::thread::hardware_concurrency(), 1, kBakeThreads);
    std::vector<std::thread> helpers;
    for (size_t t = 1; t < threads; ++t) helpers.emplace_back(bake, t, threads);
    bake(0, threads);
    for (std::thread& t : helpers) t.join();
    // Shelves, tallest first, so rows waste little.
    std::vector<size_t> order(baked.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t a, size_t b) { return baked[a].h > baked[b].h; });
    // A pixel is left free around each glyph: after one 40 wide at x 1, the next starts at 42.
    int x = 1, y = 1, rowHeight = 0;
    for (size_t i : order) {
        Baked& b = baked[i];
        if (x + b.w + 1 > kAtlasWidth) {
            x = 1;
            y += rowHeight + 1;
            rowHeight = 0;
        }
        b.x = x;
        b.y = y;
        x += b.w + 1;
        rowHeight = std::max(rowHeight, b.h);
    }
    width_ = kAtlasWidth;
    // Doubles until the last row and its border fit: y 300 with a row of 50 needs 351 and gives
    // 512.
    height_ = 64;
    while (height_ < y + rowHeight + 1) height_ *= 2;
    pixels_.assign(size_t(width_) * size_t(height_), 0);
    glyphs_.clear();
    for (Baked& b : baked) {
        // A glyph with nothing to draw, such as the space, has a null bitmap and zero size, so
        // nothing is copied.
        for (int row = 0; row < b.h; ++row)
            std::copy_n(b.bitmap + row * b.w, b.w, pixels_.begin() + ptrdiff_t((b.y + row) * width_ + b.x));
        if (b.bitmap) stbtt_FreeSDF(b.bitmap, nullptr);
        b.glyph.uvMin = Vec2(float(b.x) / float(width_), float(b.y) / float(height_));
        b.glyph.uvMax = Vec2(float(b.x + b.w) / float(width_), float(b.y + b.h) / float(height_));
        glyphs_[b.cp] = b.glyph;
    }
    kerning_.clear();
    for (uint32_t a = 32; a < 127; ++a) {
        for (uint32_t c = 32; c < 127; ++c) {
            int k = stbtt_GetCodepointKernAdvance(&font, int(a), int(c));
            // The left character sits in the key's high half and the right in the low. Pairs
            // outside ASCII have no entry and count as 0.
            if (k) kerning_[(uint64_t(a) << 32) | c] = float(k) * scale;
        }
    }
    return true;
}

const FontAtlas::Glyph* FontAtlas::Find(uint32_t cp) const {
    if (auto it = glyphs_.find(cp); it != glyphs_.end()) return &it->second;
    if (auto it = glyphs_.find(0xFFFD); it != glyphs_.end()) return &it->second;
    if (auto it = glyphs_.find('?'); it != glyphs_.end()) return &it->second;
    return nullptr;
}

TextLayout FontAtlas::Layout(std::string_view text, float fontSize, float maxWidth, float alignX) const {
    TextLayout out;
    if (!loaded()) return out;
    const float k = fontSize / kBakeSize;
    // At font size 24 the scale is 0.5, so a maxWidth of 200 wraps at 400.
    const float wrap = maxWidth > 0.f ? maxWidth / k : 0.f;  // in baked pixels

    // Lines of code points, broken at newlines and, past the wrap width, at the last space.
    std::vector<std::vector<uint32_t>> lines(1);
    std::vector<float> widths(1, 0.f);
    float penX = 0.f;
    size_t lastSpace = std::string::npos;
    uint32_t previous = 0;
    for (size_t i = 0; i < text.size();) {
        uint32_t cp = NextCodepoint(text, i);
        if (cp == '\r') continue;
        if (cp == '\n') {
            lines.emplace_back();
            penX = 0.f;
            lastSpace = std::string::npos;
            previous = 0;
            continue;
        }
        const Glyph* g = Find(cp);
        if (!g) continue;
        auto& line = lines.back();
        float kern = 0.f;
        if (auto it = kerning_.find((uint64_t(previous) << 32) | cp); it != kerning_.end()) kern = it->second;
        // A word with no space before it on its line runs past the width instead of being split.
        if (wrap > 0.f && cp != ' ' && penX + kern + g->advance > wrap && lastSpace != std::string::npos) {
            // The space itself is dropped. If "ab cd" breaks at the d, lastSpace is 2: the line
            // keeps "ab" and the c opens the next.
            std::vector<uint32_t> rest(line.begin() + ptrdiff_t(lastSpace) + 1, line.end());
            line.resize(lastSpace);
            // This may move the lines in memory, so line must not be used afterwards; the code
            // below goes through lines.back().
            lines.push_back(std::move(rest));
            penX = 0.f;
            for (uint32_t c : lines.back())
                if (const Glyph* h = Find(c)) penX += h->advance;
            lastSpace = std::string::npos;
            kern = 0.f;
        }
        if (cp == ' ') lastSpace = lines.back().size();
        lines.back().push_back(cp);
        penX += kern + g->advance;
        previous = cp;
    }
    float lineStep = lineHeight_ * k;
    float widest = 0.f;
    std::vector<float> lineWidths;
    for (auto& line : lines) {
        float w = 0.f;
        uint32_t prev = 0;
        for (uint32_t cp : line) {
            if (auto it = kerning_.find((uint64_t(prev) << 32) | cp); it != kerning_.end()) w += it->second;
            // Find can't return null here, as characters without a glyph were never added to a
            // line.
            w += Find(cp)->advance;
            prev = cp;
        }
        // Trailing spaces do not count towards alignment.
        for (auto it = line.rbegin(); it != line.rend() && *it == ' '; ++it) w -= Find(' ')->advance;
        lineWidths.push_back(w * k);
        widest = std::max(widest, w * k);
    }
    // There is at least one line, so empty text still measures one line high.
    out.size = Vec2(widest, lineStep * float(lines.size()));
    for (size_t l = 0; l < lines.size(); ++l) {
        // With a widest line of 100, a line of 60 centred at 0.5 starts at 20.
        float x = (widest - lineWidths[l]) * alignX;
        // y runs up from the block's top at 0, so baselines are negative and fall by one step per
        // line.
        float baseline = -(ascent_ * k + lineStep * float(l));
        uint32_t prev = 0;
        for (uint32_t cp : lines[l]) {
            const Glyph* g = Find(cp);
            if (auto it = kerning_.find((uint64_t(prev) << 32) | cp); it != kerning_.end())
                x += it->second * k;
            if (g->size.x > 0.f && cp != ' ') {
                GlyphQuad q;
                // Glyph offsets run down, so they are subtracted: offset -30 and height 40 at
                // scale 1 span from 10 below the baseline to 30 above.
                q.min = Vec2(x + g->offset.x * k, baseline - (g->offset.y + g->size.y) * k);
                q.max = Vec2(x + (g->offset.x + g->size.x) * k, baseline - g->offset.y * k);
                // Atlas rows also run down, so the quad's bottom takes the larger v.
                q.uvMin = Vec2(g->uvMin.x, g->uvMax.y);
                q.uvMax = Vec2(g->uvMax.x, g->uvMin.y);
                out.quads.push_back(q);
            }
            x += g->advance * k;
            prev = cp;
        }
    }
    return out;
}

}  // namespace wy::render
