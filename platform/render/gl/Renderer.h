#pragma once
#include <memory>
#include <string>

#include "platform/render/PngFile.h"

namespace wy {
class Scene;
}

namespace wy::render {

// What the last frame cost the GPU side.
struct RenderStats {
    int drawCalls = 0;        // every draw call of the frame, shadow pass and UI included
    int shadowDrawCalls = 0;  // of which in the shadow pass
    int instances = 0;        // mesh instances drawn in the camera pass
    int shadowInstances = 0;  // mesh instances drawn in the shadow pass
    int culled = 0;           // renderers outside the camera's view
    int sprites = 0;          // particles and world-label glyphs drawn
    int culledSprites = 0;    // particles and world labels outside the camera's view
};

// Draws a scene with the current OpenGL ES 3.0 context: the world from its main camera with the light's
// shadow, particles and world labels, then the screen UI, the banner and the ad overlay.
class Renderer {
public:
    Renderer();
    ~Renderer();
    Renderer(const Renderer&) = delete;
    Renderer& operator=(const Renderer&) = delete;

    // Makes what needs no GL context (the font's distance atlas, once per process), from any thread: a
    // start calls it beside opening the window and loading the scene, and Init then finds it done.
    static void Prepare();
    // Compiles the shaders; false with the reason.
    bool Init(std::string& error);
    // Into the bound framebuffer, `pixelWidth` by `pixelHeight`.
    void Render(Scene& scene, int pixelWidth, int pixelHeight);
    const RenderStats& stats() const;

    // The bound framebuffer's pixels, the top row first, opaque.
    static Image ReadPixels(int pixelWidth, int pixelHeight);
    // Waits until the GPU has done everything asked of it (timings).
    static void Finish();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

// A framebuffer of its own for screenshots and tests.
class OffscreenTarget {
public:
    OffscreenTarget() = default;
    ~OffscreenTarget();
    OffscreenTarget(const OffscreenTarget&) = delete;
    OffscreenTarget& operator=(const OffscreenTarget&) = delete;

    bool Create(int width, int height, std::string& error);
    void Bind() const;
    static void BindDefault();
    Image Read() const { return Renderer::ReadPixels(width_, height_); }
    int width() const { return width_; }
    int height() const { return height_; }

private:
    unsigned framebuffer_ = 0, color_ = 0, depth_ = 0;
    int width_ = 0, height_ = 0;
};

}  // namespace wy::render
