#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <benchmark/benchmark.h>

#include "app/Autoplay.h"
#include "app/GameSession.h"
#include "platform/core/Random.h"
#include "platform/core/SaveDirectory.h"
#include "platform/prefs/Prefs.h"
#include "platform/render/Camera.h"
#include "platform/render/Light.h"
#include "platform/render/MaterialLibrary.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RenderWorld.h"
#include "platform/render/gl/Renderer.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/scene/Transform.h"
#include "platform/window/Window.h"

namespace {

using namespace wy;

constexpr int kWidth = 540, kHeight = 960;

// One hidden window and renderer for every render benchmark, and a target of each size asked for.
struct Gpu {
    std::unique_ptr<Window> window;
    std::unique_ptr<render::Renderer> renderer;
    std::unique_ptr<render::OffscreenTarget> target;
    std::string error;

    bool Target(int width, int height) {
        if (target && target->width() == width && target->height() == height) return true;
        target = std::make_unique<render::OffscreenTarget>();
        return target->Create(width, height, error);
    }

    Gpu() {
        // Mesa's software rasteriser with four threads, without a display, unless the caller chose.
        setenv("SDL_VIDEODRIVER", "offscreen", 0);
        setenv("LP_NUM_THREADS", "4", 0);
        WindowSettings settings;
        settings.width = kWidth;
        settings.height = kHeight;
        settings.hidden = true;
        window = Window::Open(settings, error);
        if (!window) return;
        renderer = std::make_unique<render::Renderer>();
        if (!renderer->Init(error) || !Target(kWidth, kHeight)) window.reset();
    }
};

Gpu& SharedGpu() {
    static Gpu gpu;
    return gpu;
}

// Whole frames of a scene, simulation and drawing, with the GPU finished inside each one; reports the
// median frame and the draw calls.
void RunFrames(benchmark::State& state, Scene& scene, int width = kWidth, int height = kHeight,
               const std::function<void()>& beforeFrame = {}) {
    Gpu& gpu = SharedGpu();
    if (!gpu.window || !gpu.Target(width, height)) {
        state.SkipWithError(("no GL context: " + gpu.error).c_str());
        return;
    }
    Window::ScreenSizeFor(width, height, Screen::width, Screen::height);
    gpu.target->Bind();
    std::vector<double> renderMs;
    scene.SetRenderHook([&] {
        auto start = std::chrono::steady_clock::now();
        gpu.renderer->Render(scene, width, height);
        render::Renderer::Finish();
        renderMs.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    });
    for (int i = 0; i < 5; ++i) scene.RunFrame(1.f / 60.f);
    renderMs.clear();
    std::vector<double> ms;
    int drawCalls = 0;
    timespec cpuStart{}, cpuEnd{}, mainStart{}, mainEnd{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpuStart);
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &mainStart);
    for (auto _ : state) {
        if (beforeFrame) beforeFrame();
        auto start = std::chrono::steady_clock::now();
        scene.RunFrame(1.f / 60.f);
        ms.push_back(
            std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
        drawCalls = std::max(drawCalls, gpu.renderer->stats().drawCalls);
    }
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpuEnd);
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &mainEnd);
    // The rasteriser's threads included: steadier than wall time on a busy machine.
    double cpuMs =
        double(cpuEnd.tv_sec - cpuStart.tv_sec) * 1e3 + double(cpuEnd.tv_nsec - cpuStart.tv_nsec) / 1e6;
    state.counters["all_threads_cpu_ms"] = ms.empty() ? 0.0 : cpuMs / double(ms.size());
    // The calling thread alone: the simulation, the renderer's own work and the driver's vertex stage.
    double mainMs =
        double(mainEnd.tv_sec - mainStart.tv_sec) * 1e3 + double(mainEnd.tv_nsec - mainStart.tv_nsec) / 1e6;
    state.counters["main_thread_cpu_ms"] = ms.empty() ? 0.0 : mainMs / double(ms.size());
    scene.SetRenderHook(nullptr);
    render::OffscreenTarget::BindDefault();
    std::sort(ms.begin(), ms.end());
    const render::RenderStats& stats = gpu.renderer->stats();
    state.counters["median_ms"] = ms.empty() ? 0.0 : ms[ms.size() / 2];
    // Of the frame, drawing alone: the renderer's calls and the wait for the rasteriser.
    std::sort(renderMs.begin(), renderMs.end());
    state.counters["render_median_ms"] = renderMs.empty() ? 0.0 : renderMs[renderMs.size() / 2];
    state.counters["draw_calls"] = stats.drawCalls;
    state.counters["most_draw_calls"] = drawCalls;
    state.counters["shadow_draws"] = stats.shadowDrawCalls;
    state.counters["instances"] = stats.instances;
    state.counters["shadow_instances"] = stats.shadowInstances;
}

MeshRenderer* Part(Scene& scene, const char* mesh, Vec3 at, Vec3 scale,
                   const std::shared_ptr<Material>& material) {
    GameObject* o = scene.CreateObject(mesh);
    o->transform()->SetPosition(at);
    o->transform()->SetLocalScale(scale);
    auto* r = o->AddComponent<MeshRenderer>();
    r->mesh = MeshName{mesh};
    r->SetSharedMaterial(material);
    return r;
}

// A yard of ten brick buildings, 2,000 bricks in all, in a few materials, seen from the game's camera.
void BuildBrickYard(Scene& scene) {
    Random::InitState(3);
    GameObject* camera = scene.CreateObject("Main Camera");
    camera->tag = "MainCamera";
    camera->transform()->SetPosition({0.f, 18.f, -14.f});
    camera->transform()->SetRotation(math::Euler({50.f, 0.f, 0.f}));
    camera->AddComponent<Camera>();
    GameObject* sun = scene.CreateObject("Sun");
    sun->transform()->SetRotation(math::Euler({50.f, -30.f, 0.f}));
    sun->AddComponent<Light>();
    Part(scene, "plane", Vec3(0.f), {60.f, 1.f, 60.f},
         MaterialLibrary::Shared(Material({0.55f, 0.78f, 0.42f, 1.f})));
    std::vector<std::shared_ptr<Material>> bricks;
    for (Color c :
         {Color{0.86f, 0.42f, 0.3f, 1.f}, Color{0.8f, 0.35f, 0.28f, 1.f}, Color{0.93f, 0.85f, 0.7f, 1.f}})
        bricks.push_back(MaterialLibrary::Shared(Material(c)));
    for (int b = 0; b < 10; ++b) {
        Vec3 origin(float(b % 5) * 7.f - 14.f, 0.f, float(b / 5) * 9.f - 2.f);
        // 200 bricks: a 5 x 5 footprint ring, 10 rows high.
        int placed = 0;
        for (int row = 0; placed < 200; ++row)
            for (int side = 0; side < 4 && placed < 200; ++side)
                for (int k = 0; k < 5 && placed < 200; ++k, ++placed) {
                    float t = float(k) - 2.f;
                    Vec3 local = side == 0   ? Vec3(t, 0, -2.5f)
                                 : side == 1 ? Vec3(2.5f, 0, t)
                                 : side == 2 ? Vec3(-t, 0, 2.5f)
                                             : Vec3(-2.5f, 0, -t);
                    Vec3 scale = side % 2 ? Vec3(0.48f, 0.48f, 0.96f) : Vec3(0.96f, 0.48f, 0.48f);
                    local.y = 0.25f + float(row) * 0.5f;
                    Part(scene, "cube", origin + local, scale, bricks[size_t((row + side) % 3)]);
                }
    }
}

void BM_FrameOf2000Bricks(benchmark::State& state) {
    Scene scene;
    BuildBrickYard(scene);
    RunFrames(state, scene);
}
BENCHMARK(BM_FrameOf2000Bricks)->Unit(benchmark::kMillisecond)->Iterations(120);

// The level the game plays comes from the saved progress; the game keeps its index under this key.
const char* const kLevelIndexKey = "CurrentLevelIndex";

// The game's own scene with the level `index` as the save says, once its level has been built.
std::unique_ptr<app::GameSession> OpenGame(const std::filesystem::path& saveDir, int index) {
    std::filesystem::create_directories(saveDir);
    Prefs::Open(saveDir);
    Prefs::SetInt(kLevelIndexKey, index);
    Prefs::Close();
    app::Options options;
    options.saveDir = saveDir.string();
    auto session = std::make_unique<app::GameSession>();
    if (!session->Open(options, "")) return nullptr;
    session->StepSeconds(3.0);
    return session;
}

size_t RendererCount(app::GameSession& session) {
    auto* world = session.scene().FindService<RenderWorld>();
    return world ? world->renderers().size() : 0;
}

// The level with the most to draw: each saved index is loaded once and its renderers counted.
int LargestLevel(const std::filesystem::path& dir) {
    int best = 0;
    size_t most = 0;
    for (int index = 0;; ++index) {
        if (!std::filesystem::exists(std::filesystem::path(WY_SOURCE_CONTENT_DIR) / "levels" /
                                     ("Level_" + std::to_string(index) + ".json")))
            break;
        auto session = OpenGame(dir / ("probe" + std::to_string(index)), index);
        if (!session) break;
        if (size_t n = RendererCount(*session); n > most) {
            most = n;
            best = index;
        }
    }
    return best;
}

// The game as played: its largest level, the bot at the wheel from the start so buildings come down; at
// the window's default size and at a tall phone's.
void BM_GameFrameOfTheLargestLevel(benchmark::State& state) {
    struct Folder {
        std::filesystem::path path = CreateTempDirectory("wreckyard-render-bench-");
        ~Folder() {
            std::error_code ec;
            std::filesystem::remove_all(path, ec);
        }
    } dir;
    static const int level = LargestLevel(dir.path);
    auto session = OpenGame(dir.path / "play", level);
    if (!session) {
        state.SkipWithError("the game's scene did not load");
        return;
    }
    app::Autoplay bot(session->scene(), [](const std::string&) {});
    // Into the level first, where the bricks are.
    for (int i = 0; i < 60 * 8; ++i) {
        bot.BeforeFrame();
        session->Step(1);
    }
    state.counters["level"] = level;
    state.counters["renderers"] = double(RendererCount(*session));
    RunFrames(state, session->scene(), int(state.range(0)), int(state.range(1)), [&] { bot.BeforeFrame(); });
}
BENCHMARK(BM_GameFrameOfTheLargestLevel)
    ->Args({kWidth, kHeight})
    ->Args({1080, 2400})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(300);

}  // namespace
