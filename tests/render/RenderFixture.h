#pragma once
#include <cstdlib>
#include <memory>
#include <string>

#include <gtest/gtest.h>

#include "platform/input/Input.h"
#include "platform/render/gl/Renderer.h"
#include "platform/scene/Scene.h"
#include "platform/window/Window.h"

namespace wy::test {

// One hidden window and renderer for the whole program; each test draws into an offscreen target.
class RenderTest : public ::testing::Test {
public:
    static constexpr int kWindowSize = 64;

protected:
    static void SetUpTestSuite() {
        // No display is needed: SDL's offscreen driver gives Mesa a context of its own.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        if (window_) return;
        WindowSettings settings;
        settings.width = kWindowSize;
        settings.height = kWindowSize;
        settings.hidden = true;
        window_ = Window::Open(settings, whyNot_).release();
        if (!window_) return;
        renderer_ = new render::Renderer();
        if (!renderer_->Init(whyNot_)) {
            delete renderer_;
            renderer_ = nullptr;
        }
    }

    void SetUp() override {
        if (!window_) GTEST_SKIP() << "no GL context can be made here: " << whyNot_;
        ASSERT_NE(renderer_, nullptr) << whyNot_;
        oldW_ = Screen::width;
        oldH_ = Screen::height;
    }
    void TearDown() override {
        Screen::width = oldW_;
        Screen::height = oldH_;
    }

    // Draws the scene's current state at width x height pixels.
    render::Image Draw(Scene& scene, int width, int height) {
        render::OffscreenTarget target;
        std::string error;
        EXPECT_TRUE(target.Create(width, height, error)) << error;
        Window::ScreenSizeFor(width, height, Screen::width, Screen::height);
        target.Bind();
        renderer_->Render(scene, width, height);
        render::Image image = target.Read();
        render::OffscreenTarget::BindDefault();
        return image;
    }
    const render::RenderStats& stats() const { return renderer_->stats(); }
    static Window& window() { return *window_; }

private:
    static inline Window* window_ = nullptr;
    static inline render::Renderer* renderer_ = nullptr;
    static inline std::string whyNot_;
    int oldW_ = 0, oldH_ = 0;
};

}  // namespace wy::test
