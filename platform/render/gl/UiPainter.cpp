/*
 * Turns sprites, UI graphics, text, particles and ad screens into blended triangles queued in one
 * SpriteBatch. Init has to succeed first, since it builds the three programs, creates the batch
 * and puts the font into the sprite atlas. DrawWorld and DrawScreen then each call Begin, which
 * keeps the projection and turns blending on, queue through their helpers, and call End, which
 * flushes and turns blending off. Drawing happens in End, so the depth state and projection must
 * still hold at that point. Queueing order matters: later items are meant to lie over earlier
 * ones.
 */
#include "platform/render/gl/UiPainter.h"

#include <cmath>
#include <memory>
#include <mutex>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>

#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/render/AdOverlay.h"
#include "platform/render/Camera.h"
#include "platform/render/FontAtlas.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/RenderWorld.h"
#include "platform/render/gl/Shaders.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"
#include "platform/services/AdService.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/FloatingJoystick.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UIEventSystem.h"
#include "platform/ui/UIImage.h"

namespace wy::render::gl {
namespace {

// Baked once per process: the signed-distance atlas takes a moment to make.
const FontAtlas& Font() {
    static FontAtlas atlas;
    static std::once_flag once;
    // Threads that arrive during the bake wait here until it ends. A missing or unreadable font
    // still counts as done, so it is logged and not tried again; callers find out through
    // loaded().
    std::call_once(once, [] {
        std::filesystem::path path = FontAtlas::DefaultFontPath();
        std::string error;
        if (path.empty())
            Log::Error(
                "renderer: no font found (install fonts-dejavu-core or set WY_FONT); text is not drawn");
        else if (!atlas.Load(path, error))
            Log::Error("renderer: " + error + "; text is not drawn");
    });
    return atlas;
}

Vec4 V(Color c) {
    return {c.r, c.g, c.b, c.a};
}

Color Times(Color a, Color b) {
    return {a.r * b.r, a.g * b.g, a.b * b.b, a.a * b.a};
}

// Light text gets a dark outline so it reads over the bright world.
float TextMode(Color c) {
    // Weighs the channels by perceived brightness and ignores alpha. White gives 1.0 and takes the
    // outlined mode 2; pure green gives 0.59, just under the limit, and stays in mode 1.
    return 0.3f * c.r + 0.59f * c.g + 0.11f * c.b > 0.6f ? 2.f : 1.f;
}

// The order of the checks matters: an object holding a Canvas covers the whole canvas even if it
// has a RectTransform too, and one with neither borrows its parent's rectangle.
UIRect GraphicCanvasRect(const GameObject& object) {
    if (object.GetComponent<Canvas>()) return Canvas::Rect();
    if (auto* r = object.GetComponent<RectTransform>()) return r->CanvasRect();
    return RectTransform::ParentCanvasRect(object);
}

// How much the element's and its parents' scales enlarge what it draws (text follows it).
float DrawScale(const GameObject& object) {
    // Walks up from the object to the nearest RectTransform and uses its scale alone. Meeting a
    // Canvas first, or running out of parents, gives 1. The absolute value keeps a mirrored
    // element from getting a negative font size.
    for (const Transform* t = object.transform(); t; t = t->parent()) {
        if (t->gameObject()->GetComponent<Canvas>()) break;
        if (auto* r = t->gameObject()->GetComponent<RectTransform>()) return std::abs(r->CanvasScale().y);
    }
    return 1.f;
}

// Rectangles point from the centre along `degrees`, to the rectangle's edge.
Vec2 EdgePoint(const UIRect& r, float degrees) {
    // A ray from the centre reaches the left or right side after tx and the top or bottom after
    // ty; the smaller one is the edge it meets first. For a 200 by 100 rectangle at 45 degrees, tx
    // is about 141 and ty about 71, so the point lies (50, 50) from the centre. A ray parallel to
    // a pair of sides gets a huge distance instead of a division by zero.
    float a = glm::radians(degrees);
    Vec2 d(std::cos(a), std::sin(a));
    Vec2 half = r.size * 0.5f;
    float tx = std::abs(d.x) > 1e-6f ? half.x / std::abs(d.x) : 1e30f;
    float ty = std::abs(d.y) > 1e-6f ? half.y / std::abs(d.y) : 1e30f;
    return r.center() + d * std::min(tx, ty);
}

}  // namespace

UiPainter::~UiPainter() = default;

// Called ahead of Init on another thread, this takes the bake off the GL thread; if Init comes
// while it still runs, Init waits for it.
void UiPainter::PrepareFont() {
    Font();
}

bool UiPainter::Init(std::string& error) {
    const std::string fragment = shaders::kSpriteFragment;
    // Same order as SpriteKind, because Use picks the program by int(kind).
    const char* names[3] = {"IMAGE", "TEXT", "FLAT"};
    for (int i = 0; i < 3; ++i) {
        // GLSL wants #version ahead of all other code, so it is prepended together with the define
        // that tells the kinds apart. The shared fragment source must not carry a #version of its
        // own.
        std::string source = std::string("#version 300 es\n#define ") + names[i] + "\n" + fragment;
        if (!programs_[i].Build(std::string("sprite (") + names[i] + ")", shaders::kSpriteVertex,
                                source.c_str(), error))
            return false;
    }
    batch_ = std::make_unique<SpriteBatch>();
    // A missing font does not make Init fail: font_ stays unset, and Text and Labels return early.
    // A loaded font that finds no room in the atlas does.
    const FontAtlas& font = Font();
    if (font.loaded()) {
        font_.width = font.width();
        font_.height = font.height();
        if (!resources_.atlas().AddAlpha(font.pixels().data(), font.width(), font.height(), font_.uvMin,
                                         font_.uvMax)) {
            error = "the font atlas does not fit the sprite atlas";
            return false;
        }
        // Taking the atlas's own id lets text follow sprites of that atlas without a change of
        // texture.
        font_.id = resources_.atlas().id();
    }
    // If this comes back null, Look falls back to White().
    plain_ = resources_.Sprite("square");
    return true;
}

void UiPainter::Begin(const Mat4& projection) {
    // Only stored here; Use uploads it while the batch is being flushed.
    projection_ = projection;
    glEnable(GL_BLEND);
    // Alpha has a source factor of one so that coverage adds up. Half-transparent paint over an
    // opaque target gives 0.5 + 1 * 0.5 = 1, whereas weighting alpha by itself would give 0.25 +
    // 0.5 = 0.75 and leave the target partly see-through.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
}

// Runs inside Flush when the kind changes between runs. Uniforms belong to a program, not to the
// context, so the projection is set again for each program switched to.
void UiPainter::Use(SpriteKind kind) {
    const ShaderProgram& p = programs_[int(kind)];
    p.Use();
    glUniformMatrix4fv(p.Uniform("uProjection"), 1, GL_FALSE, glm::value_ptr(projection_));
    if (kind == SpriteKind::Text) glUniform4f(p.Uniform("uOutline"), 0.08f, 0.09f, 0.14f, 0.85f);
    if (kind != SpriteKind::Flat) glUniform1i(p.Uniform("uTexture"), 0);
}

int UiPainter::End() {
    // Sprites met for the first time while queueing joined the atlas: its mipmaps catch up first.
    resources_.atlas().Prepare();
    int calls = batch_->Flush([this](SpriteKind kind) { Use(kind); });
    glDisable(GL_BLEND);
    return calls;
}

const Texture& UiPainter::Look(const Texture* sprite, bool& plain) const {
    // plain reports only whether a sprite was given. With null the caller still gets a texture to
    // bind, so plain rectangles take the same queueing path as sprites.
    plain = !sprite;
    return sprite ? *sprite : plain_ ? *plain_ : resources_.White();
}

void UiPainter::Rect(const UIRect& r, const Texture* sprite, Color color) {
    bool plain = false;
    const Texture& t = Look(sprite, plain);
    batch_->SetTexture(t.id);
    Vec4 c = V(color);
    Vec2 lo = r.min, hi = r.max();
    // A plain rectangle samples the middle of the white square.
    auto uv = [&](Vec2 unit) { return t.Uv(plain ? Vec2(0.5f) : unit); };
    const float m = plain ? kFlatMode : 0.f;
    if (plain || t.border <= 0.f) {
        // Screen y grows upward while v grows downward through the image, so the bottom corners
        // take v = 1.
        batch_->Quad({Vec3(lo, 0), uv({0, 1}), c, m}, {Vec3(hi.x, lo.y, 0), uv({1, 1}), c, m},
                     {Vec3(hi, 0), uv({1, 0}), c, m}, {Vec3(lo.x, hi.y, 0), uv({0, 0}), c, m});
        return;
    }
    // Nine slices: corners keep their shape, edges and middle stretch.
    float edge = std::min({t.border * 0.75f * Canvas::ScaleFactor(), r.size.x * 0.5f, r.size.y * 0.5f});
    // The border as a share of the texture, whatever size it is drawn at. A border of 16 in a
    // sprite 64 wide gives u = 0.25, so the columns are cut at 0, 0.25, 0.75 and 1.
    float u = t.border / float(t.width), v = t.border / float(t.height);
    // edge is at most half of either side, so the two inner lines can meet but not cross; a
    // rectangle too small for its borders gets an empty middle.
    float xs[4] = {lo.x, lo.x + edge, hi.x - edge, hi.x};
    float ys[4] = {lo.y, lo.y + edge, hi.y - edge, hi.y};
    float us[4] = {0, u, 1 - u, 1};
    // Runs from 1 down to 0 because ys starts at the bottom.
    float vs[4] = {1, 1 - v, v, 0};
    for (int y = 0; y < 3; ++y)
        for (int x = 0; x < 3; ++x)
            batch_->Quad({Vec3(xs[x], ys[y], 0), uv({us[x], vs[y]}), c, 0},
                         {Vec3(xs[x + 1], ys[y], 0), uv({us[x + 1], vs[y]}), c, 0},
                         {Vec3(xs[x + 1], ys[y + 1], 0), uv({us[x + 1], vs[y + 1]}), c, 0},
                         {Vec3(xs[x], ys[y + 1], 0), uv({us[x], vs[y + 1]}), c, 0});
}

void UiPainter::Image(const UIRect& r, const Texture* sprite, Color color, const UIImage& image) {
    float fill = image.fillAmount();
    // A full image keeps its nine slices through Rect; a partial one is mapped over the whole
    // rectangle without slices.
    if (fill >= 1.f) return Rect(r, sprite, color);
    // Besides having nothing to show, a rectangle without width or height would make the vertex
    // lambda below divide by zero.
    if (fill <= 0.f || r.size.x <= 0.f || r.size.y <= 0.f) return;
    bool plain = false;
    const Texture& texture = Look(sprite, plain);
    batch_->SetTexture(texture.id);
    Vec4 c = V(color);
    // Texture coordinates come from the place within the full rectangle, so a partial fill crops
    // the sprite instead of squeezing it. A point a quarter of the way up gets v = 0.75.
    auto vertex = [&](Vec2 p) {
        Vec2 t = (p - r.min) / r.size;
        return SpriteVertex{Vec3(p, 0), texture.Uv(plain ? Vec2(0.5f) : Vec2(t.x, 1.f - t.y)), c,
                            plain ? kFlatMode : 0.f};
    };
    FillOrigin origin = image.EffectiveFillOrigin();
    if (image.fillMethod != FillMethod::Radial360) {
        UIRect part = r;
        // With x from 100 to 300 and a fill of 0.25 the part is 50 wide: it spans 100 to 150, or
        // 250 to 300 when the origin is Right.
        if (image.fillMethod == FillMethod::Horizontal) {
            part.size.x *= fill;
            if (origin == FillOrigin::Right) part.min.x = r.max().x - part.size.x;
        } else {
            part.size.y *= fill;
            if (origin == FillOrigin::Top) part.min.y = r.max().y - part.size.y;
        }
        Vec2 lo = part.min, hi = part.max();
        batch_->Quad(vertex(lo), vertex({hi.x, lo.y}), vertex(hi), vertex({lo.x, hi.y}));
        return;
    }
    // Degrees counted counter-clockwise from the positive x axis, as EdgePoint expects.
    float start = origin == FillOrigin::Bottom  ? -90.f
                  : origin == FillOrigin::Right ? 0.f
                  : origin == FillOrigin::Top   ? 90.f
                                                : 180.f;
    // Clockwise is negative because angles grow counter-clockwise. A clockwise quarter fill from
    // the top starts at 90, sweeps -90 and ends at 0, in 18 steps of 5 degrees.
    float sweep = 360.f * fill * (image.fillClockwise ? -1.f : 1.f);
    // Steps of a few degrees, plus the corners, so the edge follows the rectangle exactly.
    std::vector<float> angles;
    int steps = std::max(2, int(std::ceil(std::abs(sweep) / 5.f)));
    for (int i = 0; i <= steps; ++i) angles.push_back(start + sweep * float(i) / float(steps));
    Vec2 centre = r.center();
    // A fan around the centre: neighbouring angles share an edge point, so n + 1 angles give n
    // triangles.
    for (size_t i = 0; i + 1 < angles.size(); ++i)
        batch_->Triangle(vertex(centre), vertex(EdgePoint(r, angles[i])),
                         vertex(EdgePoint(r, angles[i + 1])));
}

void UiPainter::Text(std::string_view text, const UIRect& r, float fontSize, TextAlignment alignment,
                     Color color) {
    const FontAtlas& font = Font();
    if (!font.loaded() || text.empty() || color.a <= 0.f) return;
    // The enum value packs row and column: 5 gives column 2 and row 1, so alignX is 1 and alignY
    // is 0.5. Reordering TextAlignment would break this.
    int a = int(alignment);
    float alignX = float(a % 3) * 0.5f;
    float alignY = float(a / 3) * 0.5f;  // 0 upper, 0.5 middle, 1 lower
    TextLayout layout = font.Layout(text, fontSize, r.size.x, alignX);
    // The top left corner of the text block, from which the glyph offsets are measured. Spare room
    // is shared out by the alignment: a text 100 wide, centred in 300, starts 100 from the left.
    // Text larger than the rectangle makes the spare room negative and spills out by the same
    // shares.
    Vec2 origin(r.min.x + (r.size.x - layout.size.x) * alignX,
                r.max().y - (r.size.y - layout.size.y) * alignY);
    batch_->SetTexture(font_.id);
    Vec4 c = V(color);
    float mode = TextMode(color);
    for (const GlyphQuad& q : layout.quads) {
        Vec2 lo = origin + q.min, hi = origin + q.max;
        batch_->Quad({Vec3(lo, 0), font_.Uv(q.uvMin), c, mode},
                     {Vec3(hi.x, lo.y, 0), font_.Uv({q.uvMax.x, q.uvMin.y}), c, mode},
                     {Vec3(hi, 0), font_.Uv(q.uvMax), c, mode},
                     {Vec3(lo.x, hi.y, 0), font_.Uv({q.uvMin.x, q.uvMax.y}), c, mode});
    }
}

void UiPainter::Canvases(Scene& scene) {
    auto* events = scene.FindService<UIEventSystem>();
    // The event system supplies the ordered list of graphics, so a scene without one draws no
    // canvases.
    if (!events) return;
    // Buttons tint and swap the sprite of their target graphic.
    std::vector<Button*> buttons = scene.FindObjectsOfType<Button>();
    const float scale = Canvas::ScaleFactor();
    for (UIGraphic* g : events->GraphicsBackToFront()) {
        Color color = g->EffectiveColor();
        const AssetName* sprite = nullptr;
        if (auto* image = dynamic_cast<UIImage*>(g)) sprite = &image->sprite;
        // Tints of several enabled buttons on one target multiply, while the last non-empty state
        // sprite wins. A state sprite has no effect on a text target.
        for (Button* b : buttons) {
            if (b->target() != g || !b->enabled()) continue;
            color = Times(color, b->StateTint());
            if (!b->StateSprite().empty()) sprite = &b->StateSprite();
        }
        // Tested after the tints, since a button can make its own target invisible.
        if (color.a <= 0.f) continue;
        UIRect rect = GraphicCanvasRect(*g->gameObject()).Scaled(scale);
        if (auto* image = dynamic_cast<UIImage*>(g)) {
            // sprite cannot be null here: the same cast above has already pointed it at the
            // image's own name.
            Image(rect, resources_.Sprite(sprite->name, image->greyscale), color, *image);
        } else if (auto* text = dynamic_cast<UIText*>(g)) {
            Text(text->text, rect, text->fontSize * scale * DrawScale(*g->gameObject()), text->alignment,
                 color);
        }
    }
}

void UiPainter::Joysticks(Scene& scene) {
    const float scale = Canvas::ScaleFactor();
    for (FloatingJoystick* j : scene.FindObjectsOfType<FloatingJoystick>()) {
        if (!j->enabled() || !j->held()) continue;
        // A joystick whose content draws its own base needs nothing from here.
        RectTransform* base = j->base.get();
        if (base && base->gameObject()->GetComponentInChildren<UIImage>(false)) continue;
        float radius = j->radius * scale;
        Vec2 centre = j->baseCanvasPosition() * scale;
        // The offset is added before scaling because both values are in canvas units.
        Vec2 knob = (j->baseCanvasPosition() + j->handleOffset()) * scale;
        Rect({centre - Vec2(radius), Vec2(radius * 2.f)}, resources_.Sprite("joystick_base"),
             {1, 1, 1, 0.9f});
        float r = radius * 0.45f;
        Rect({knob - Vec2(r), Vec2(r * 2.f)}, resources_.Sprite("joystick_handle"), {1, 1, 1, 0.95f});
    }
}

void UiPainter::Banner() {
    if (!AdService::BannerVisible()) return;
    const float s = Canvas::ScaleFactor();
    UIRect r = BannerRect().Scaled(s);
    Rect(r, nullptr, {0.12f, 0.13f, 0.18f, 0.96f});
    UIRect badge{r.min + Vec2(24.f * s, (r.size.y - 64.f * s) * 0.5f), Vec2(96.f * s, 64.f * s)};
    Rect(badge, resources_.Sprite("rounded"), {1.f, 0.78f, 0.2f, 1.f});
    Text("AD", badge, 40.f * s, TextAlignment::MiddleCenter, {0.12f, 0.13f, 0.18f, 1.f});
    // The 48 is a gap of 24 before the label and another after it. At scale 1, in a banner 1080
    // wide starting at 0, the badge ends at 120 and the label runs from 144 to 1056.
    UIRect label{Vec2(badge.max().x + 24.f * s, r.min.y),
                 Vec2(r.max().x - badge.max().x - 48.f * s, r.size.y)};
    Text("Banner advertisement", label, 44.f * s, TextAlignment::MiddleLeft, {0.85f, 0.87f, 0.92f, 1.f});
}

void UiPainter::AdOverlay() {
    const ShowingAd* ad = AdService::Showing();
    if (!ad) return;
    const float s = Canvas::ScaleFactor();
    bool rewarded = ad->kind == AdKind::Rewarded;
    Rect({Vec2(0.f), Vec2(float(Screen::width), float(Screen::height))}, nullptr,
         {0.04f, 0.05f, 0.08f, 0.93f});
    UIRect card = AdCardRect().Scaled(s);
    Rect(card, resources_.Sprite("panel"), {0.2f, 0.23f, 0.33f, 1.f});
    // Measured up from the bottom of the card, so the title's top edge lies 220 - 160 = 60 units
    // below the card's top.
    UIRect title{card.min + Vec2(0.f, card.size.y - 220.f * s), Vec2(card.size.x, 160.f * s)};
    Text(rewarded ? "Rewarded video" : "Advertisement", title, 80.f * s, TextAlignment::MiddleCenter,
         {1.f, 1.f, 1.f, 1.f});
    // A big play mark in the middle stands in for the video.
    UIRect screen{card.center() - Vec2(300.f, 200.f) * s, Vec2(600.f, 400.f) * s};
    Rect(screen, resources_.Sprite("rounded"), {0.1f, 0.11f, 0.16f, 1.f});
    UIRect play{screen.center() - Vec2(90.f * s), Vec2(180.f * s)};
    Rect(play, resources_.Sprite("circle"), {1.f, 0.78f, 0.2f, 1.f});
    Text("\xE2\x96\xB6", play, 110.f * s, TextAlignment::MiddleCenter, {0.1f, 0.11f, 0.16f, 1.f});

    // With 12 of 30 seconds left this is 0.6. An ad without a duration counts as complete, which
    // also avoids dividing by zero.
    float progress = ad->durationSeconds > 0.f ? 1.f - ad->timeLeft / ad->durationSeconds : 1.f;
    UIRect bar{Vec2(screen.min.x, screen.max().y + 40.f * s), Vec2(screen.size.x, 24.f * s)};
    Rect(bar, resources_.Sprite("rounded"), {0.1f, 0.11f, 0.16f, 1.f});
    Rect({bar.min, Vec2(bar.size.x * std::clamp(progress, 0.f, 1.f), bar.size.y)}, nullptr,
         {1.f, 0.78f, 0.2f, 1.f});

    // Stays empty for an ordinary ad that cannot be closed yet; Text then returns without queueing
    // anything.
    std::string status;
    Color statusColor{0.85f, 0.87f, 0.92f, 1.f};
    if (rewarded && ad->canClose()) {
        status = "Reward earned!";
        statusColor = {1.f, 0.84f, 0.3f, 1.f};
    } else if (rewarded) {
        status = "Watch to the end for your reward";
    } else if (ad->canClose()) {
        status = "Tap \xE2\x9C\x95 to continue";
    }
    UIRect statusRect{Vec2(card.min.x + 40.f * s, card.min.y + 40.f * s),
                      Vec2(card.size.x - 80.f * s, 120.f * s)};
    Text(status, statusRect, 56.f * s, TextAlignment::MiddleCenter, statusColor);
    // The only place on the ad where a tap is a click.
    UIRect learn = AdClickButtonRect().Scaled(s);
    Rect(learn, resources_.Sprite("rounded"), {0.3f, 0.62f, 0.95f, 1.f});
    Text("Learn more", learn, 52.f * s, TextAlignment::MiddleCenter, {1.f, 1.f, 1.f, 1.f});

    // Countdown at the top left, the close button at the top right.
    if (!ad->canClose()) {
        Vec2 size = Canvas::Size();
        // Built in canvas units and scaled as a whole: 48 from the left edge, and 48 below the top
        // once the ring's own height of 140 is taken off.
        UIRect ring{Vec2(48.f, size.y - 48.f - 140.f) * s, Vec2(140.f * s)};
        Rect(ring, resources_.Sprite("circle"), {0.2f, 0.23f, 0.33f, 1.f});
        // Rounds up, so 4.2 seconds left shows 5. The small subtraction keeps a sliver of time
        // from adding a second: 5.0005 shows 5, not 6.
        Text(std::to_string(int(std::ceil(ad->timeLeft - 1e-3f))), ring, 64.f * s,
             TextAlignment::MiddleCenter, {1.f, 1.f, 1.f, 1.f});
    }
    UIRect close = AdCloseButtonRect().Scaled(s);
    // Drawn from the start but faded until the ad can be closed.
    Rect(close, resources_.Sprite("circle"),
         ad->canClose() ? Color{1.f, 1.f, 1.f, 1.f} : Color{1.f, 1.f, 1.f, 0.45f});
    // A margin of 0.28 on each side plus 0.44 makes 1, which centres the cross in the button.
    UIRect cross{close.min + close.size * 0.28f, close.size * 0.44f};
    Rect(cross, resources_.Sprite("close"), {0.12f, 0.13f, 0.18f, 1.f});
}

void UiPainter::Particles(const RenderWorld& world, const Frustum& view, Vec3 right, Vec3 up, int& drawn,
                          int& culled) {
    for (const Ref<ParticleSystem>& ref : world.particleSystems()) {
        ParticleSystem* system = ref.get();
        if (!system || system->particles().empty()) continue;
        Material* material = system->material.shared();
        const Texture* texture = material->texture().empty()
                                     ? resources_.Sprite("soft_circle")
                                     : &resources_.ContentTexture(material->texture());
        batch_->SetTexture(texture->id);
        Mat4 toWorld = system->simulationToWorld();
        Color tint = material->color();
        for (const Particle& p : system->particles()) {
            // Only the position goes through the matrix; p.size is used directly as a world size.
            Vec3 centre = Vec3(toWorld * Vec4(p.position, 1.f));
            // The quad faces the camera: its corners lie within half a diagonal of the centre.
            if (!view.Sees(centre, p.size * 0.7072f)) {
                ++culled;
                continue;
            }
            ++drawn;
            Vec3 rx = right * (p.size * 0.5f), uy = up * (p.size * 0.5f);
            Vec4 c = V(Times(p.color, tint));
            batch_->Quad(
                {centre - rx - uy, texture->Uv({0, 1}), c, 0}, {centre + rx - uy, texture->Uv({1, 1}), c, 0},
                {centre + rx + uy, texture->Uv({1, 0}), c, 0}, {centre - rx + uy, texture->Uv({0, 0}), c, 0});
        }
    }
}

void UiPainter::Labels(Scene& scene, const Camera& camera, const Frustum& view, Vec3 right, Vec3 up,
                       int& drawn, int& culled) {
    const FontAtlas& font = Font();
    if (!font.loaded()) return;
    for (TextLabel* label : scene.FindObjectsOfType<TextLabel>()) {
        if (!label->enabled() || label->text.empty() || label->tint.a <= 0.f) continue;
        // Opacity groups fade world labels too (a floating "+1" over the world).
        const float alpha = CanvasGroup::EffectiveAlpha(*label->gameObject());
        if (alpha <= 0.f) continue;
        Vec3 r = right, u = up;
        if (!label->faceCamera) {
            r = label->transform()->right();
            u = label->transform()->up();
        }
        // A label grows and shrinks with its object (a warning popping in from scale 0).
        const Vec3 scale = glm::abs(label->transform()->lossyScale());
        // One factor for both directions, so an unevenly scaled object enlarges its text without
        // stretching the letters.
        const float grown = std::max(scale.x, scale.y);
        if (grown <= 0.f) continue;
        // The label's size is the height of a line in world units. Dividing by the height of a
        // line at font size 1 gives the font size to lay out: with 1.2 there, a size of 0.6
        // becomes 0.5.
        float fontSize = label->size * grown / font.LineHeight(1.f);
        TextLayout layout = font.Layout(label->text, fontSize, 0.f, 0.5f);
        Vec3 centre = label->WorldPosition();
        // Centred on its position, so half its diagonal bounds it. Labels behind the camera would mirror onto
        // the screen.
        if (!view.Sees(centre, glm::length(layout.size) * 0.5f) ||
            glm::dot(centre - camera.transform()->position(), camera.transform()->forward()) <= 0.f) {
            ++culled;
            continue;
        }
        // Counts one quad per glyph, while culled above goes up by one per label.
        drawn += int(layout.quads.size());
        Vec3 origin = centre - r * (layout.size.x * 0.5f) + u * (layout.size.y * 0.5f);
        batch_->SetTexture(font_.id);
        Color tint = label->tint;
        tint.a *= alpha;
        Vec4 c = V(tint);
        // Chosen from the tint's colour, so a fading label does not switch between outlined and
        // plain.
        float mode = TextMode(label->tint);
        for (const GlyphQuad& q : layout.quads) {
            // Carries a layout point into the world along the label's own right and up axes,
            // starting from the top left corner of the text.
            auto at = [&](Vec2 p) { return origin + r * p.x + u * p.y; };
            batch_->Quad({at(q.min), font_.Uv(q.uvMin), c, mode},
                         {at({q.max.x, q.min.y}), font_.Uv({q.uvMax.x, q.uvMin.y}), c, mode},
                         {at(q.max), font_.Uv(q.uvMax), c, mode},
                         {at({q.min.x, q.max.y}), font_.Uv({q.uvMin.x, q.uvMax.y}), c, mode});
        }
    }
}

int UiPainter::DrawWorld(Scene& scene, const RenderWorld& world, const Camera& camera,
                         const Mat4& viewProjection, int& drawn, int& culled) {
    Begin(viewProjection);
    glEnable(GL_DEPTH_TEST);
    // Sprites are tested against the depth already drawn, so solid things hide them, but they
    // write none: the clear corners of one quad would otherwise cut holes in those drawn behind it
    // later.
    glDepthMask(GL_FALSE);
    Quat rotation = camera.transform()->rotation();
    Vec3 right = rotation * Vec3(1, 0, 0), up = rotation * Vec3(0, 1, 0);
    Frustum view(viewProjection);
    Particles(world, view, right, up, drawn, culled);
    Labels(scene, camera, view, right, up, drawn, culled);
    // Has to come before the depth state is put back, because the queued quads are drawn here.
    int calls = End();
    // glClear obeys the depth mask too, so leaving it off would keep a later clear from resetting
    // the depth buffer.
    glDepthMask(GL_TRUE);
    glDisable(GL_DEPTH_TEST);
    return calls;
}

int UiPainter::DrawScreen(Scene& scene) {
    glDisable(GL_DEPTH_TEST);
    // One unit is one pixel, with the origin at the bottom left; the z range keeps the quads at z
    // = 0 in view.
    Begin(glm::ortho(0.f, float(Screen::width), 0.f, float(Screen::height), -1.f, 1.f));
    Canvases(scene);
    Joysticks(scene);
    Banner();
    AdOverlay();
    return End();
}

}  // namespace wy::render::gl
