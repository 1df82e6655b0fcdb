#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "platform/core/Math.h"
#include "platform/render/gl/Frustum.h"
#include "platform/render/gl/ResourceCache.h"
#include "platform/render/gl/ShaderProgram.h"
#include "platform/render/gl/SpriteBatch.h"
#include "platform/ui/UIRect.h"
#include "platform/ui/UIText.h"

namespace wy {
class Camera;
class RenderWorld;
class Scene;
class UIImage;
}  // namespace wy

namespace wy::render::gl {

// Everything drawn from sprites and text: particles and world labels in the world, then the screen UI,
// the joystick, the banner and the ad overlay over it. Each Draw returns its draw calls.
class UiPainter {
public:
    explicit UiPainter(ResourceCache& resources) : resources_(resources) {}
    ~UiPainter();
    UiPainter(const UiPainter&) = delete;
    UiPainter& operator=(const UiPainter&) = delete;

    bool Init(std::string& error);
    // Bakes the font once per process; any thread, no GL needed.
    static void PrepareFont();
    // Particles and world labels outside the view are skipped and counted in `culled`; `drawn` counts the
    // quads drawn.
    int DrawWorld(const RenderWorld& world, const Camera& camera, const Mat4& viewProjection, int& drawn,
                  int& culled);
    int DrawScreen(Scene& scene);

private:
    void Begin(const Mat4& projection);
    void Use(SpriteKind kind);
    // The texture a sprite draws from; `plain` when there is none and the rectangle is a flat colour.
    const Texture& Look(const Texture* sprite, bool& plain) const;
    int End();
    // Rectangles in screen pixels of the game (wy::Screen), colours straight.
    void Rect(const UIRect& r, const Texture* sprite, Color color);
    void Image(const UIRect& r, const Texture* sprite, Color color, const UIImage& image);
    void Text(std::string_view text, const UIRect& r, float fontSize, TextAlignment alignment, Color color);
    void Canvases(Scene& scene);
    void Joysticks(Scene& scene);
    void Banner();
    void AdOverlay();
    void Particles(const RenderWorld& world, const Frustum& view, Vec3 right, Vec3 up, int& drawn,
                   int& culled);
    void Labels(const RenderWorld& world, const Camera& camera, const Frustum& view, Vec3 right, Vec3 up,
                int& drawn, int& culled);

    ResourceCache& resources_;
    // By SpriteKind: images, text, flat colours.
    ShaderProgram programs_[3];
    Mat4 projection_{1.f};
    std::unique_ptr<SpriteBatch> batch_;
    // Where the font lies in the sprite atlas, and the white square plain rectangles sample.
    Texture font_;
    const Texture* plain_ = nullptr;
};

}  // namespace wy::render::gl
