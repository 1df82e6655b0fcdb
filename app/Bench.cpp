#include "app/Bench.h"

#include <algorithm>
#include <chrono>
#include <ctime>
#include <iostream>
#include <memory>
#include <thread>
#include <vector>

#include "app/GameSession.h"
#include "game/core/LevelManager.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/render/gl/Renderer.h"
#include "platform/scene/Scene.h"
#include "platform/window/Window.h"

namespace wy::app {
namespace {

using Clock = std::chrono::steady_clock;

// Taken while the program's statics are made, before main: the closest this code sees to its start.
const Clock::time_point kProgramStart = Clock::now();

double MsSince(Clock::time_point from) {
    return std::chrono::duration<double, std::milli>(Clock::now() - from).count();
}

// Every thread's processor time so far, the rasteriser's included.
double ProcessCpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

double Median(std::vector<double> v) {
    if (v.empty()) return 0.0;
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// A hidden window with a renderer drawing into a target of the window's size, as the game draws.
struct Drawing {
    std::unique_ptr<Window> window;
    render::Renderer renderer;
    render::OffscreenTarget target;
    int width = 0, height = 0;

    bool Open(const Options& options, std::string& error) {
        width = options.windowWidth;
        height = options.windowHeight;
        WindowSettings settings;
        settings.width = width;
        settings.height = height;
        settings.hidden = true;
        window = Window::Open(settings, error);
        return window != nullptr;
    }
    bool Ready(std::string& error) {
        if (!renderer.Init(error) || !target.Create(width, height, error)) return false;
        Window::ScreenSizeFor(width, height, Screen::width, Screen::height);
        return true;
    }
    void Hook(Scene& scene) {
        scene.SetRenderHook([this, &scene] {
            target.Bind();
            renderer.Render(scene, width, height);
            render::Renderer::Finish();
        });
    }
};

int NoGl(const std::string& error) {
    std::cerr << "wreckyard: the bench needs a GL context (" << error << "); try SDL_VIDEODRIVER=offscreen\n";
    return 1;
}

int FrameBench(const Options& options, const std::string& exe) {
    GameSession session;
    if (!session.Open(options, exe)) return session.exitCode();
    long frames = options.frames.value_or(600);
    std::vector<double> ms;
    ms.reserve(size_t(frames));
    for (long i = 0; i < frames; ++i) {
        auto t0 = Clock::now();
        session.Step(1);
        ms.push_back(MsSince(t0));
    }
    std::sort(ms.begin(), ms.end());
    std::cout << "bench frame: " << frames << " frames, median " << ms[ms.size() / 2] << " ms, p95 "
              << ms[std::min(ms.size() - 1, ms.size() * 95 / 100)] << " ms\n";
    return 0;
}

// The windowed start in its steps, ending when the first frame has been drawn and finished.
int StartBench(const Options& options, const std::string& exe) {
    double atMain = MsSince(kProgramStart);
    auto t = Clock::now();
    std::string error;
    // As the windowed game does: the font bakes beside the window and the scene.
    std::thread prepare(render::Renderer::Prepare);
    struct Join {
        std::thread& t;
        ~Join() {
            if (t.joinable()) t.join();
        }
    } join{prepare};
    Drawing drawing;
    if (!drawing.Open(options, error)) return NoGl(error);
    double window = MsSince(t);
    t = Clock::now();
    Application::isHeadless = false;
    GameSession session;
    if (!session.Open(options, exe)) return session.exitCode();
    double content = MsSince(t);
    t = Clock::now();
    prepare.join();
    if (!drawing.Ready(error)) return NoGl(error);
    double renderer = MsSince(t);
    t = Clock::now();
    drawing.Hook(session.scene());
    session.scene().RunFrame(1.f / 60.f);
    double frame = MsSince(t);
    double total = MsSince(kProgramStart);
    double cpu = ProcessCpuMs();
    session.scene().SetRenderHook(nullptr);
    Application::isHeadless = true;
    std::cout << "bench start: first frame drawn " << total << " ms after start (" << cpu
              << " ms of processor time): before main " << atMain << ", window " << window
              << ", content and scene " << content << ", renderer " << renderer << ", first frame " << frame
              << "\n";
    return 0;
}

// Plays into the level, presses for the next one and draws every frame until the new level stands at its
// place with its gate open; the frames' time above an idle frame is the load's work.
int LoadBench(const Options& options, const std::string& exe) {
    std::string error;
    Drawing drawing;
    if (!drawing.Open(options, error)) return NoGl(error);
    Application::isHeadless = false;
    GameSession session;
    if (!session.Open(options, exe)) return session.exitCode();
    if (!drawing.Ready(error)) return NoGl(error);
    Scene& scene = session.scene();
    drawing.Hook(scene);
    const float dt = float(options.fixedDt);
    auto timedFrame = [&] {
        auto t0 = Clock::now();
        scene.RunFrame(dt);
        return MsSince(t0);
    };
    // The first level loads, slides in and opens its gate; then a second of nothing happening.
    for (int i = 0; i < int(5.f / dt); ++i) scene.RunFrame(dt);
    std::vector<double> idle;
    for (int i = 0; i < int(1.f / dt); ++i) idle.push_back(timedFrame());
    double idleMs = Median(idle);

    auto* levels = scene.FindObjectOfType<game::LevelManager>();
    if (!levels) {
        std::cerr << "wreckyard: bench load: the scene has no LevelManager\n";
        return 1;
    }
    GameObject* before = levels->loadedLevel.get();
    levels->LoadNextLevel();
    std::vector<double> ms;
    double placedAt = -1.0;
    // The gate opens and the way is baked two seconds after the new level appears.
    const double gateDelay = 2.1;
    double appearedAt = -1.0;
    for (double at = 0.0; at < 15.0; at += dt) {
        ms.push_back(timedFrame());
        GameObject* now = levels->loadedLevel.get();
        if (appearedAt < 0.0 && now && now != before) appearedAt = at;
        if (appearedAt >= 0.0 && placedAt < 0.0 && levels->levelCenterPosition &&
            glm::distance(now->transform()->position(), levels->levelCenterPosition->position()) < 1e-3f)
            placedAt = at;
        if (placedAt >= 0.0 && at >= appearedAt + gateDelay) break;
    }
    scene.SetRenderHook(nullptr);
    Application::isHeadless = true;
    if (placedAt < 0.0) {
        std::cerr << "wreckyard: bench load: the next level did not come to its place within 15 s\n";
        return 1;
    }
    // Above an idle frame: everything the load adds, two levels in view while they slide included. Above
    // the load's own median frame: the one-off steps (making the level, disposing of the old one, baking
    // the way), without the slide's steady cost.
    double typical = Median(ms);
    double work = 0.0, spikes = 0.0, worst = 0.0;
    size_t worstAt = 0;
    for (size_t i = 0; i < ms.size(); ++i) {
        work += std::max(0.0, ms[i] - idleMs);
        spikes += std::max(0.0, ms[i] - typical);
        if (ms[i] > worst) {
            worst = ms[i];
            worstAt = i;
        }
    }
    // The dearest frames, where the one-off work lies.
    std::vector<size_t> order(ms.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t x, size_t y) { return ms[x] > ms[y]; });
    std::cout << "bench load: dearest frames";
    for (size_t k = 0; k < std::min<size_t>(6, order.size()); ++k)
        std::cout << (k ? ", " : " ") << "#" << order[k] << " " << ms[order[k]] << " ms";
    std::cout << "\n";
    std::cout << "bench load: " << work << " ms above an idle frame (" << idleMs << " ms) over " << ms.size()
              << " frames; " << spikes << " ms above the load's median frame (" << typical
              << " ms); the press frame " << ms[0] << " ms, the next " << (ms.size() > 1 ? ms[1] : 0.0)
              << " ms, worst " << worst << " ms (frame " << worstAt << "); the level appeared after "
              << appearedAt << " s and stood at " << placedAt << " s\n";
    return 0;
}

}  // namespace

int RunBench(const Options& options, const std::string& exe) {
    if (options.bench == "frame") return FrameBench(options, exe);
    if (options.bench == "start") return StartBench(options, exe);
    if (options.bench == "load") return LoadBench(options, exe);
    std::cerr << "wreckyard: unknown bench scenario '" << options.bench
              << "' (scenarios: frame, start, load)\n";
    return 2;
}

}  // namespace wy::app
