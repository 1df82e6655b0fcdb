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
#include "platform/core/SaveDirectory.h"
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

// A bench plays on a throwaway copy of the save (an empty one unless --save-dir names one), so it never
// moves a player's progress and every run of it starts from the same place.
class ScratchSave {
public:
    // Says what went wrong on the error stream.
    bool Open(const Options& options) {
        std::string error;
        dir_ = CreateTempDirectory("wreckyard-bench-", &error);
        if (!dir_.empty() && !options.saveDir.empty()) {
            std::error_code ec;
            std::filesystem::copy(options.saveDir, dir_, std::filesystem::copy_options::recursive, ec);
            if (ec) error = "cannot copy the save directory " + options.saveDir + ": " + ec.message();
        }
        if (!error.empty()) {
            std::cerr << "wreckyard: bench: " << error << "\n";
            return false;
        }
        options_ = options;
        options_.saveDir = dir_.string();
        return true;
    }
    const Options& options() const { return options_; }
    ~ScratchSave() {
        std::error_code ec;
        if (!dir_.empty()) std::filesystem::remove_all(dir_, ec);
    }

private:
    std::filesystem::path dir_;
    Options options_;
};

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

struct LoadRun {
    std::vector<double> ms;  // every frame from the press until the new level stands with its gate open
    double idleMs = 0.0;     // the median frame of a second of nothing happening before the press
    double appearedAt = -1.0, placedAt = -1.0;
};

// Plays into the level, presses for the next one and runs every frame, drawn when `drawing` is given, until
// the new level stands at its place with its gate open.
bool RunLoad(const Options& options, const std::string& exe, Drawing* drawing, LoadRun& run, int& exitCode) {
    // Each run from the same save, so both load the same level.
    ScratchSave save;
    if (!save.Open(options)) {
        exitCode = 1;
        return false;
    }
    Application::isHeadless = drawing == nullptr;
    GameSession session;
    if (!session.Open(save.options(), exe)) {
        exitCode = session.exitCode();
        return false;
    }
    std::string error;
    if (drawing && !drawing->Ready(error)) {
        exitCode = NoGl(error);
        return false;
    }
    Scene& scene = session.scene();
    if (drawing) drawing->Hook(scene);
    struct Unhook {
        Scene& scene;
        ~Unhook() {
            scene.SetRenderHook(nullptr);
            Application::isHeadless = true;
        }
    } unhook{scene};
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
    run.idleMs = Median(idle);

    auto* levels = scene.FindObjectOfType<game::LevelManager>();
    if (!levels) {
        std::cerr << "wreckyard: bench load: the scene has no LevelManager\n";
        exitCode = 1;
        return false;
    }
    GameObject* before = levels->loadedLevel.get();
    levels->LoadNextLevel();
    // The gate opens and the way is baked two seconds after the new level appears.
    const double gateDelay = 2.1;
    for (double at = 0.0; at < 15.0; at += dt) {
        run.ms.push_back(timedFrame());
        GameObject* now = levels->loadedLevel.get();
        if (run.appearedAt < 0.0 && now && now != before) run.appearedAt = at;
        if (run.appearedAt >= 0.0 && run.placedAt < 0.0 && levels->levelCenterPosition &&
            glm::distance(now->transform()->position(), levels->levelCenterPosition->position()) < 1e-3f)
            run.placedAt = at;
        if (run.placedAt >= 0.0 && at >= run.appearedAt + gateDelay) break;
    }
    if (run.placedAt < 0.0) {
        std::cerr << "wreckyard: bench load: the next level did not come to its place within 15 s\n";
        exitCode = 1;
        return false;
    }
    return true;
}

// A load's frames split in two: the one-off steps (making the level, disposing of the old one, baking
// the way, the first physics of the new one) stand out above their neighbours; the slide's steady cost,
// two levels carried along by their tweens, is what the neighbourhood itself costs above an idle frame.
struct LoadSums {
    double aboveIdle = 0.0, oneOff = 0.0, slide = 0.0, worst = 0.0;
    size_t worstAt = 0;
};

LoadSums SumLoad(const LoadRun& run) {
    constexpr size_t kReach = 7;  // the neighbourhood: seven frames either side
    LoadSums sums;
    const std::vector<double>& ms = run.ms;
    for (size_t i = 0; i < ms.size(); ++i) {
        size_t from = i > kReach ? i - kReach : 0, to = std::min(ms.size(), i + kReach + 1);
        double around = Median(std::vector<double>(ms.begin() + long(from), ms.begin() + long(to)));
        sums.aboveIdle += std::max(0.0, ms[i] - run.idleMs);
        sums.oneOff += std::max(0.0, ms[i] - std::max(around, run.idleMs));
        sums.slide += std::max(0.0, std::min(ms[i], around) - run.idleMs);
        if (ms[i] > sums.worst) {
            sums.worst = ms[i];
            sums.worstAt = i;
        }
    }
    return sums;
}

// The dearest frames, where the one-off work lies.
void PrintDearest(const char* label, const std::vector<double>& ms) {
    std::vector<size_t> order(ms.size());
    for (size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::sort(order.begin(), order.end(), [&](size_t x, size_t y) { return ms[x] > ms[y]; });
    std::cout << "bench load: " << label << " dearest frames";
    for (size_t k = 0; k < std::min<size_t>(6, order.size()); ++k)
        std::cout << (k ? ", " : " ") << "#" << order[k] << " " << ms[order[k]] << " ms";
    std::cout << "\n";
}

// The load's work is measured undrawn, so the drawing of two levels at once is not counted: its one-off
// steps, apart from the slide's steady cost, and everything above an idle frame. The drawn run shows
// what a player waits through.
int LoadBench(const Options& options, const std::string& exe) {
    int exitCode = 0;
    LoadRun undrawn;
    if (!RunLoad(options, exe, nullptr, undrawn, exitCode)) return exitCode;
    LoadSums work = SumLoad(undrawn);
    PrintDearest("undrawn", undrawn.ms);
    std::cout << "bench load: work " << work.oneOff
              << " ms of one-off steps, undrawn; the slide's steady cost " << work.slide << " ms; "
              << work.aboveIdle << " ms in all above an idle undrawn frame (" << undrawn.idleMs
              << " ms) over " << undrawn.ms.size() << " frames; worst " << work.worst << " ms (frame "
              << work.worstAt << "); the level appeared after " << undrawn.appearedAt << " s and stood at "
              << undrawn.placedAt << " s\n";

    std::string error;
    Drawing drawing;
    if (!drawing.Open(options, error)) return NoGl(error);
    LoadRun drawn;
    if (!RunLoad(options, exe, &drawing, drawn, exitCode)) return exitCode;
    LoadSums seen = SumLoad(drawn);
    PrintDearest("drawn", drawn.ms);
    std::cout << "bench load: drawn " << seen.oneOff << " ms of one-off steps, the slide's steady cost "
              << seen.slide << " ms (two levels in view), " << seen.aboveIdle
              << " ms in all above an idle drawn frame (" << drawn.idleMs << " ms); the press frame "
              << drawn.ms[0] << " ms, the next " << (drawn.ms.size() > 1 ? drawn.ms[1] : 0.0) << " ms, worst "
              << seen.worst << " ms (frame " << seen.worstAt << ")\n";
    return 0;
}

}  // namespace

int RunBench(const Options& options, const std::string& exe) {
    auto scratch = [&](auto bench) {
        ScratchSave save;
        if (!save.Open(options)) return 1;
        return bench(save.options(), exe);
    };
    if (options.bench == "frame") return scratch(FrameBench);
    if (options.bench == "start") return scratch(StartBench);
    if (options.bench == "load") return LoadBench(options, exe);  // a scratch save for each of its runs
    std::cerr << "wreckyard: unknown bench scenario '" << options.bench
              << "' (scenarios: frame, start, load)\n";
    return 2;
}

}  // namespace wy::app
