/*
 * Draws a fixed set of named sprites in code, and turns images grey. Each sprite is a shading
 * function that Paint calls once per pixel: it measures distances to simple shapes, Coverage turns
 * them into soft-edged alpha, and Over stacks the layers. Make builds the whole table on the first
 * lookup. The table then lives until the program's statics are destroyed, and the pointers and
 * names handed out refer into it for that long.
 */
#include "platform/render/SpriteImages.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <map>
#include <mutex>
#include <string>

#include "platform/core/Math.h"

namespace wy::render {
namespace {

constexpr float kPi = 3.14159265358979f;

// Distance functions in pixels: negative inside.
float Box(Vec2 p, Vec2 half, float radius) {
    // The box is shrunk by the radius and the distance then reduced by it, which rounds the
    // corners. With half 10, radius 3 and p (12, 0), q is (5, -7) and the result is 5 - 3 = 2.
    Vec2 q = glm::abs(p) - half + Vec2(radius);
    return glm::length(glm::max(q, Vec2(0.f))) + std::min(std::max(q.x, q.y), 0.f) - radius;
}
float Segment(Vec2 p, Vec2 a, Vec2 b) {
    Vec2 pa = p - a, ba = b - a;
    // How far along the segment the nearest point lies, held to its ends, which gives strokes
    // round caps. The two ends must differ, or this divides by zero.
    float h = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.f, 1.f);
    return glm::length(pa - ba * h);
}
float Coverage(float d) {
    // A ramp one pixel wide, centred on the edge: -0.5 gives 1, 0 gives 0.5 and 0.5 gives 0.
    return std::clamp(0.5f - d, 0.f, 1.f);
}

// Paints `over` on `under` with straight alpha.
Vec4 Over(Vec4 under, Vec4 over) {
    float a = over.w + under.w * (1.f - over.w);
    // Where both layers are fully transparent there is no colour to recover, and the division
    // below would be by zero.
    if (a <= 0.f) return Vec4(0.f);
    Vec3 rgb = (Vec3(over) * over.w + Vec3(under) * under.w * (1.f - over.w)) / a;
    return Vec4(rgb, a);
}

SpriteImage Paint(int size, float border, const std::function<Vec4(Vec2, float)>& shade) {
    SpriteImage s;
    s.border = border;
    s.image.width = s.image.height = size;
    s.image.rgba.resize(size_t(size * size) * 4);
    // For size 8 this is 4, and the first pixel, at the top left, has its centre at (-3.5, 3.5).
    float half = float(size) * 0.5f;
    for (int y = 0; y < size; ++y) {
        for (int x = 0; x < size; ++x) {
            // Centred, y up, so shapes read the way they are drawn.
            Vec2 p(float(x) + 0.5f - half, half - float(y) - 0.5f);
            // Clamped so that no channel leaves the byte range when scaled; 0.5 becomes 128.
            Vec4 c = glm::clamp(shade(p, half), Vec4(0.f), Vec4(1.f));
            uint8_t* out = &s.image.rgba[size_t(y * size + x) * 4];
            for (int k = 0; k < 4; ++k) out[k] = uint8_t(std::lround(c[k] * 255.f));
        }
    }
    return s;
}

Vec4 White(float coverage) {
    return Vec4(1.f, 1.f, 1.f, coverage);
}

float Star(Vec2 p, float outer, float inner) {
    // Distance to the star's outline, negative inside, from its ten corners.
    std::vector<Vec2> corners;
    for (int i = 0; i < 10; ++i) {
        // Starts at the top and turns 36 degrees a step, with outer points on even steps and inner
        // ones on odd.
        float a = kPi / 2.f + float(i) * kPi / 5.f;
        float r = i % 2 ? inner : outer;
        corners.push_back(Vec2(std::cos(a), std::sin(a)) * r);
    }
    float d = 1e9f;
    bool inside = false;
    for (size_t i = 0, j = corners.size() - 1; i < corners.size(); j = i++) {
        d = std::min(d, Segment(p, corners[j], corners[i]));
        Vec2 a = corners[i], b = corners[j];
        // Counts the edges that a ray going right from p crosses; an odd count means inside. An
        // edge passes the first test only if its ends lie on different sides of p.y, so a
        // horizontal edge never reaches the division.
        if ((a.y > p.y) != (b.y > p.y) && p.x < (b.x - a.x) * (p.y - a.y) / (b.y - a.y) + a.x)
            inside = !inside;
    }
    return inside ? -d : d;
}

std::map<std::string, SpriteImage, std::less<>> Make() {
    std::map<std::string, SpriteImage, std::less<>> s;
    s["square"] = Paint(8, 0.f, [](Vec2, float) { return White(1.f); });
    // The radius stops a pixel short of the image's edge, leaving room for the soft ramp.
    s["circle"] =
        Paint(128, 0.f, [](Vec2 p, float h) { return White(Coverage(glm::length(p) - (h - 1.f))); });
    s["soft_circle"] = Paint(64, 0.f, [](Vec2 p, float h) {
        float t = std::clamp(1.f - glm::length(p) / h, 0.f, 1.f);
        // The smoothstep curve, level at both ends, so the fade shows no crease at the centre or
        // the rim.
        return White(t * t * (3.f - 2.f * t));
    });
    s["ring"] = Paint(128, 0.f, [](Vec2 p, float h) {
        // Taking the absolute distance to a circle makes a band: with h = 64 it runs from radius
        // 47 to 63.
        return White(Coverage(std::abs(glm::length(p) - (h - 9.f)) - 8.f));
    });
    // The rounded corners end 31 pixels from the image's edge, inside the 40-pixel border.
    s["rounded"] =
        Paint(96, 40.f, [](Vec2 p, float h) { return White(Coverage(Box(p, Vec2(h - 1.f), 30.f))); });
    // A raised key: lighter face over a darker lip, so a flat tint still reads as pressable.
    s["button"] = Paint(96, 40.f, [](Vec2 p, float h) {
        float body = Coverage(Box(p, Vec2(h - 1.f), 30.f));
        // Moved up by 4 and made 4 less in half height, the face shares the body's top edge and
        // leaves 8 pixels of lip at the bottom.
        float face = Coverage(Box(p - Vec2(0.f, 4.f), Vec2(h - 1.f, h - 5.f), 28.f));
        Vec4 lip(0.72f, 0.72f, 0.72f, body);
        return Over(lip, Vec4(1.f, 1.f, 1.f, face));
    });
    s["panel"] = Paint(96, 40.f, [](Vec2 p, float h) {
        float body = Coverage(Box(p, Vec2(h - 1.f), 30.f));
        // Six pixels smaller than the body on each side, which leaves the darker rim showing.
        float inner = Coverage(Box(p, Vec2(h - 7.f), 25.f));
        return Over(Vec4(0.85f, 0.85f, 0.85f, body), Vec4(1.f, 1.f, 1.f, inner));
    });
    s["joystick_base"] = Paint(128, 0.f, [](Vec2 p, float h) {
        float r = glm::length(p);
        Vec4 fill(1.f, 1.f, 1.f, 0.22f * Coverage(r - (h - 2.f)));
        return Over(fill, White(Coverage(std::abs(r - (h - 6.f)) - 4.f) * 0.85f));
    });
    s["joystick_handle"] = Paint(128, 0.f, [](Vec2 p, float h) {
        float r = glm::length(p);
        // Runs from 0.7 at the bottom to 1 at the top.
        float shade = 0.85f + 0.15f * std::clamp(p.y / h, -1.f, 1.f);
        return Vec4(Vec3(shade), Coverage(r - (h - 2.f)) * 0.95f);
    });
    s["arrow"] = Paint(128, 0.f, [](Vec2 p, float h) {
        float head = std::min(Segment(p, Vec2(-0.55f * h, 0.05f * h), Vec2(0.f, 0.7f * h)),
                              Segment(p, Vec2(0.55f * h, 0.05f * h), Vec2(0.f, 0.7f * h)));
        float shaft = Segment(p, Vec2(0.f, -0.7f * h), Vec2(0.f, 0.6f * h));
        // The smaller of the distances joins the strokes into one shape, and the amount subtracted
        // is half their thickness: 0.13 * 64 is about 8 pixels.
        return White(Coverage(std::min(head, shaft) - 0.13f * h));
    });
    s["close"] = Paint(128, 0.f, [](Vec2 p, float h) {
        float a = Segment(p, Vec2(-0.55f * h), Vec2(0.55f * h));
        float b = Segment(p, Vec2(-0.55f * h, 0.55f * h), Vec2(0.55f * h, -0.55f * h));
        return White(Coverage(std::min(a, b) - 0.12f * h));
    });
    s["check"] = Paint(128, 0.f, [](Vec2 p, float h) {
        float a = Segment(p, Vec2(-0.6f * h, 0.f), Vec2(-0.15f * h, -0.45f * h));
        float b = Segment(p, Vec2(-0.15f * h, -0.45f * h), Vec2(0.65f * h, 0.5f * h));
        return White(Coverage(std::min(a, b) - 0.13f * h));
    });
    s["plus"] = Paint(128, 0.f, [](Vec2 p, float h) {
        float a = Segment(p, Vec2(-0.6f * h, 0.f), Vec2(0.6f * h, 0.f));
        float b = Segment(p, Vec2(0.f, -0.6f * h), Vec2(0.f, 0.6f * h));
        return White(Coverage(std::min(a, b) - 0.14f * h));
    });
    // The centre is moved down by 4 because a five-pointed star reaches higher than it does low:
    // 60 up but only about 48.5 down.
    s["star"] = Paint(
        128, 0.f, [](Vec2 p, float h) { return White(Coverage(Star(p - Vec2(0, -4), h - 4.f, 0.42f * h))); });
    s["coin"] = Paint(128, 0.f, [](Vec2 p, float h) {
        float r = glm::length(p);
        Vec4 rim(0.86f, 0.58f, 0.08f, Coverage(r - (h - 2.f)));
        Vec4 face(1.f, 0.8f, 0.2f, Coverage(r - (h - 14.f)));
        float mark = Segment(p, Vec2(0.f, -0.4f * h), Vec2(0.f, 0.4f * h));
        Vec4 sign(0.86f, 0.58f, 0.08f, Coverage(mark - 0.09f * h));
        return Over(Over(rim, face), sign);
    });
    s["brick"] = Paint(128, 0.f, [](Vec2 p, float h) {
        Vec4 mortar(0.55f, 0.22f, 0.14f, Coverage(Box(p, Vec2(h - 4.f, 0.62f * h), 10.f)));
        Vec4 c = mortar;
        // Two rows of bricks, offset like a wall.
        for (int row = 0; row < 2; ++row) {
            float y = row == 0 ? 0.3f * h : -0.3f * h;
            float shift = row == 0 ? 0.f : 0.5f * h;
            for (int k = -2; k <= 2; ++k) {
                // Bricks are spaced h apart and 0.92 h wide, so the mortar shows through gaps of
                // 0.08 h.
                Vec2 centre(float(k) * h + shift, y);
                float d = Box(p - centre, Vec2(0.46f * h, 0.26f * h), 6.f);
                // The larger of two distances is the overlap of the shapes, which cuts the bricks
                // off at the wall's inner edge.
                d = std::max(d, Box(p, Vec2(h - 10.f, 0.56f * h), 6.f));
                c = Over(c, Vec4(0.85f, 0.38f, 0.24f, Coverage(d)));
            }
        }
        return c;
    });
    return s;
}

const std::map<std::string, SpriteImage, std::less<>>& Sprites() {
    // Built on the first call; C++ makes other threads that arrive meanwhile wait for it to
    // finish.
    static const auto sprites = Make();
    return sprites;
}

}  // namespace

const SpriteImage* GeneratedSprite(std::string_view name) {
    auto& sprites = Sprites();
    // The map's std::less<> lets find take the string_view directly, without building a
    // std::string.
    auto it = sprites.find(name);
    return it == sprites.end() ? nullptr : &it->second;
}

std::vector<std::string_view> GeneratedSpriteNames() {
    std::vector<std::string_view> out;
    // The names are views of the map's own keys, in sorted order.
    for (auto& [name, sprite] : Sprites()) out.push_back(name);
    return out;
}

Image Greyscale(const Image& image) {
    Image grey = image;
    // The bound skips an incomplete last pixel and, being i + 3 and not size - 3, cannot wrap on
    // an empty buffer.
    for (size_t i = 0; i + 3 < grey.rgba.size(); i += 4) {
        const uint8_t* p = &image.rgba[i];
        // The weights add up to 1000 and the 500 rounds to nearest: white stays 255 and pure red
        // becomes 76. Alpha keeps its copied value.
        const auto luma = uint8_t((299 * p[0] + 587 * p[1] + 114 * p[2] + 500) / 1000);
        grey.rgba[i] = grey.rgba[i + 1] = grey.rgba[i + 2] = luma;
    }
    return grey;
}

}  // namespace wy::render
