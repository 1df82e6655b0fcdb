#include "app/WindowedMode.h"

#include <chrono>
#include <iostream>
#include <memory>
#include <thread>

#include "app/Autoplay.h"
#include "app/GameSession.h"
#include "platform/audio/AudioDevice.h"
#include "platform/core/Time.h"
#include "platform/render/AdOverlay.h"
#include "platform/render/gl/Renderer.h"
#include "platform/window/Window.h"

namespace wy::app {

int RunWindowed(const Options& options, const std::string& exe) {
    WindowSettings settings;
    settings.width = options.windowWidth;
    settings.height = options.windowHeight;
    settings.fullscreen = options.fullscreen;
    std::string error;
    // The font bakes while the window opens and the scene loads.
    std::thread prepare(render::Renderer::Prepare);
    struct Join {
        std::thread& t;
        ~Join() {
            if (t.joinable()) t.join();
        }
    } join{prepare};
    auto window = Window::Open(settings, error);
    if (!window) {
        std::cerr << "wreckyard: cannot open the game window (" << error
                  << "); run with --headless to play without one\n";
        return 1;
    }
    Application::isHeadless = false;
    GameSession session;
    if (!session.Open(options, exe)) return session.exitCode();
    window->UpdateScreen();
    prepare.join();
    render::Renderer renderer;
    if (!renderer.Init(error)) {
        std::cerr << "wreckyard: the renderer cannot start (" << error
                  << "); run with --headless to play without it\n";
        return 1;
    }

    // Silent, with one log line, where there is no audio device.
    AudioDevice audio;
    audio.Open();

    render::AdInputFilter ads;
    window->SetEventSink([&](const InputEvent& e) {
        if (!ads.Take(e)) Input::Push(e);
    });

    Scene& scene = session.scene();
    // With --autoplay the bot plays in the window, its thumb beside the player's.
    std::unique_ptr<Autoplay> bot;
    if (options.autoplay)
        bot = std::make_unique<Autoplay>(scene,
                                         [](const std::string& line) { std::cout << line << std::endl; });
    scene.SetRenderHook([&] { renderer.Render(scene, window->pixelWidth(), window->pixelHeight()); });
    using Clock = std::chrono::steady_clock;
    auto last = Clock::now();
    long frames = 0;
    while (window->PollEvents()) {
        auto start = Clock::now();
        float dt = std::min(std::chrono::duration<float>(start - last).count(), 1.f / 3.f);
        last = start;
        for (const InputEvent& lift : ads.LiftGameFingers()) Input::Push(lift);
        if (bot) bot->BeforeFrame();
        scene.RunFrame(dt);
        audio.Sync(scene);
        window->SwapBuffers();
        ++frames;
        if ((options.frames && frames >= *options.frames) ||
            (options.seconds && Time::time() >= *options.seconds))
            break;
        int rate = Application::targetFrameRate > 0 ? Application::targetFrameRate : 60;
        auto next =
            start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(1.0 / rate));
        std::this_thread::sleep_until(next);
    }
    scene.SetRenderHook(nullptr);
    audio.Close();
    Application::isHeadless = true;
    return 0;
}

}  // namespace wy::app
