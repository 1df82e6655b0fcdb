/*
 * Times two per-frame costs of a scene separately, each over 1,000 objects: updating components
 * and resuming waiting routines.
 */
#include <benchmark/benchmark.h>

#include "platform/core/Time.h"
#include "platform/scene/Scene.h"

namespace {

using namespace wy;

class EmptyUpdate : public Component {
public:
    // Keeps the compiler from treating the body as empty.
    void Update() override { benchmark::DoNotOptimize(this); }
};

class Looper : public Component {
public:
    Routine Loop() {
        // Never finishes, so the same 1,000 routines are waiting again on every iteration.
        for (;;) co_await NextFrame{};
    }
};

// The engine's own cost of one frame over 1,000 components whose Update does nothing.
void BM_FrameOf1000EmptyUpdates(benchmark::State& state) {
    Scene scene;
    for (int i = 0; i < 1000; ++i) scene.CreateObject("O")->AddComponent<EmptyUpdate>();
    // One frame runs untimed, which keeps first-frame work out of the figures.
    scene.RunFrame(1.f / 60);
    for (auto _ : state) scene.RunFrame(1.f / 60);
}
BENCHMARK(BM_FrameOf1000EmptyUpdates)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// 1,000 routines waiting a frame, resumed once.
void BM_Resume1000Routines(benchmark::State& state) {
    Scene scene;
    for (int i = 0; i < 1000; ++i) {
        auto* l = scene.CreateObject("R")->AddComponent<Looper>();
        l->StartRoutine(l->Loop());
    }
    for (auto _ : state) {
        // Goes around RunFrame so that only the clock and the resuming are timed.
        Time::BeginFrame(1.f / 60);
        scene.routines().ResumeFrame();
    }
}
BENCHMARK(BM_Resume1000Routines)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace
