#include "app/WindowedMode.h"

#include <chrono>
#include <iostream>
#include <memory>
#include <thread>

#include "app/Autoplay.h"
#include "app/GameSession.h"
#include "app/PageHooks.h"
#include "platform/audio/AudioDevice.h"
#include "platform/core/Time.h"
#include "platform/host/Host.h"
#include "platform/render/AdOverlay.h"
#include "platform/render/gl/Renderer.h"
#include "platform/window/Window.h"

namespace wy::app {
namespace {

using Clock = std::chrono::steady_clock;

// Everything the windowed game holds, on the heap: in a browser the frames run after RunWindowed has
// returned. Members go in reverse order, as locals would.
struct WindowedGame {
    explicit WindowedGame(const Options& o) : options(o) {}
    Options options;
    std::unique_ptr<Window> window;
    GameSession session;
    render::Renderer renderer;
    AudioDevice audio;
    render::AdInputFilter ads;
    std::unique_ptr<Autoplay> bot;
    Clock::time_point last;
    long frames = 0;

    bool Frame() {
        if (!window->PollEvents()) return false;
        auto start = Clock::now();
        float dt = std::min(std::chrono::duration<float>(start - last).count(), 1.f / 3.f);
        last = start;
        for (const InputEvent& lift : ads.LiftGameFingers()) Input::Push(lift);
        if (bot) bot->BeforeFrame();
        session.scene().RunFrame(dt);
        audio.Sync(session.scene());
        window->SwapBuffers();
        ++frames;
        if (bot && options.untilLevel && bot->ReachedLevel(*options.untilLevel)) {
            std::cout << bot->Summary() << std::endl;
            return false;
        }
        return !((options.frames && frames >= *options.frames) ||
                 (options.seconds && Time::time() >= *options.seconds));
    }
};

}  // namespace

int RunWindowed(const Options& options, const std::string& exe) {
    WindowSettings settings;
    settings.width = options.windowWidth;
    settings.height = options.windowHeight;
    settings.fullscreen = options.fullscreen;
    std::string error;
    // The font bakes while the window opens and the scene loads (where there are threads).
    std::thread prepare;
    if constexpr (host::kHasThreads)
        prepare = std::thread(render::Renderer::Prepare);
    else
        render::Renderer::Prepare();
    struct Join {
        std::thread& t;
        ~Join() {
            if (t.joinable()) t.join();
        }
    } join{prepare};
    auto game = std::make_shared<WindowedGame>(options);
    game->window = Window::Open(settings, error);
    if (!game->window) {
        std::cerr << "wreckyard: cannot open the game window (" << error
                  << "); run with --headless to play without one\n";
        return 1;
    }
    Application::isHeadless = false;
    if (!game->session.Open(options, exe)) return game->session.exitCode();
    game->window->UpdateScreen();
    if (prepare.joinable()) prepare.join();
    if (!game->renderer.Init(error)) {
        std::cerr << "wreckyard: the renderer cannot start (" << error
                  << "); run with --headless to play without it\n";
        return 1;
    }

    // Silent, with one log line, where there is no audio device.
    game->audio.Open();

    WindowedGame* g = game.get();
    g->window->SetEventSink([g](const InputEvent& e) {
        if (!g->ads.Take(e)) Input::Push(e);
    });

    Scene& scene = g->session.scene();
    ExposeToPage(g->session);
    // With --autoplay the bot plays in the window, its thumb beside the player's.
    if (options.autoplay)
        g->bot = std::make_unique<Autoplay>(scene,
                                            [](const std::string& line) { std::cout << line << std::endl; });
    scene.SetRenderHook(
        [g] { g->renderer.Render(g->session.scene(), g->window->pixelWidth(), g->window->pixelHeight()); });
    g->last = Clock::now();
    // Natively this returns when the window closes; in a browser the page keeps calling the frame.
    host::RunFrameLoop([game] { return game->Frame(); });
    scene.SetRenderHook(nullptr);
    game->audio.Close();
    Application::isHeadless = true;
    return 0;
}

}  // namespace wy::app
