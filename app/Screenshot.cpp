/*
 * Draws a scene into an offscreen target and writes it as a PNG, either for a run of its own or
 * for a game already in progress. Both paths share one Offscreen, which must report Ready for the
 * wanted size before Capture may use its pointers.
 */
#include "app/Screenshot.h"

#include <cmath>
#include <iostream>
#include <memory>

#include "app/Autoplay.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/render/gl/Renderer.h"
#include "platform/window/Window.h"

namespace wy::app {
namespace {

// One hidden window, renderer and target, made when first asked for.
struct Offscreen {
    // Declared first so that it is destroyed last: the target and the renderer go while the window
    // still exists.
    std::unique_ptr<Window> window;
    std::unique_ptr<render::Renderer> renderer;
    std::unique_ptr<render::OffscreenTarget> target;

    // Only the target follows the size asked for. After a 540x960 picture, a call for 800x600
    // keeps the window and renderer and replaces the target.
    bool Ready(int width, int height, std::string& error) {
        if (!window) {
            WindowSettings settings;
            settings.width = width;
            settings.height = height;
            settings.hidden = true;
            window = Window::Open(settings, error);
            if (!window) return false;
            renderer = std::make_unique<render::Renderer>();
            // The window pointer alone tells the next call that setup is done, so a failed Init
            // must drop the window as well; otherwise that call would go on without a renderer.
            if (!renderer->Init(error)) {
                renderer.reset();
                window.reset();
                return false;
            }
        }
        if (!target || target->width() != width || target->height() != height) {
            target = std::make_unique<render::OffscreenTarget>();
            // A target that could not be created is dropped, so the next call tries again instead
            // of matching its size.
            if (!target->Create(width, height, error)) {
                target.reset();
                return false;
            }
        }
        return true;
    }

    bool Capture(Scene& scene, const std::filesystem::path& file, std::string& error) {
        target->Bind();
        renderer->Render(scene, target->width(), target->height());
        render::Image image = target->Read();
        // The pixels are already in memory, so the default target is bound again before writing,
        // whether or not the file succeeds.
        render::OffscreenTarget::BindDefault();
        return render::WritePng(file, image, error);
    }
};

Offscreen& Shared() {
    static Offscreen offscreen;
    return offscreen;
}

}  // namespace

bool CaptureScreenshot(Scene& scene, const std::filesystem::path& file, int width, int height,
                       std::string& error) {
    Offscreen& o = Shared();
    if (!o.Ready(width, height, error)) return false;
    // The screen size is global and belongs to the running game, so it is put back even when the
    // capture fails.
    int oldW = Screen::width, oldH = Screen::height;
    Window::ScreenSizeFor(width, height, Screen::width, Screen::height);
    bool ok = o.Capture(scene, file, error);
    Screen::width = oldW;
    Screen::height = oldH;
    return ok;
}

int RunScreenshot(const Options& options, const std::string& exe) {
    const int width = options.windowWidth, height = options.windowHeight;
    std::string error;
    Offscreen& o = Shared();
    if (!o.Ready(width, height, error)) {
        std::cerr << "wreckyard: cannot render a screenshot (" << error
                  << "); try SDL_VIDEODRIVER=offscreen, or --headless to run without rendering\n";
        return 1;
    }
    GameSession session;
    if (!session.Open(options, exe)) return session.exitCode();
    Window::ScreenSizeFor(width, height, Screen::width, Screen::height);
    double at = options.screenshotAt.value_or(kDefaultScreenshotSeconds);
    // At least one frame is needed to have something to draw, so --at 0 pictures the first one.
    long frames = std::max(1L, session.FramesCovering(at));
    // The bot, when asked for, plays as it does headless: it moves the thumb before every frame.
    std::unique_ptr<Autoplay> bot;
    // Made after the session and so destroyed before it, as it is built on the session's scene.
    // Its log lines are discarded.
    if (options.autoplay) bot = std::make_unique<Autoplay>(session.scene(), [](const std::string&) {});
    auto step = [&] {
        if (bot) bot->BeforeFrame();
        session.Step(1);
    };
    // Stops one short of the total: for 180 frames, 179 pass here and the last is stepped with the
    // hook set.
    for (long i = 0; i + 1 < frames; ++i) step();
    // Only the chosen frame is drawn, inside its own render step.
    bool ok = true;
    session.scene().SetRenderHook([&] { ok = o.Capture(session.scene(), options.screenshot, error); });
    step();
    // The hook refers to locals of this function, so it is removed before they go out of scope.
    session.scene().SetRenderHook(nullptr);
    if (!ok) {
        std::cerr << "wreckyard: " << error << "\n";
        return 1;
    }
    const render::RenderStats& stats = o.renderer->stats();
    std::cout << "wreckyard: wrote " << options.screenshot << " (" << width << "x" << height << ", frame "
              << Time::frameCount() << " at " << Time::time() << " s, " << stats.drawCalls
              << " draw calls)\n";
    return 0;
}

}  // namespace wy::app
