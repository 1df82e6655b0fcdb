#include <benchmark/benchmark.h>

#include <string>

#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/tween/Tween.h"

namespace {

// One frame's advance of 1,000 running local moves, each on its own object.
void BM_Advance1000LocalMoves(benchmark::State& state) {
    wy::Scene scene;
    for (int i = 0; i < 1000; ++i) {
        wy::Transform* t = scene.CreateObject("mover" + std::to_string(i))->transform();
        wy::tween::LocalMove(t, wy::Vec3(float(i), 1.f, -2.f), 1.f).SetLoops(-1, wy::LoopType::Yoyo);
    }
    wy::TweenManager& tweens = scene.tweens();
    tweens.Advance(1.f / 60.f);  // their start values are taken here, not in the timed loop
    for (auto _ : state) tweens.Advance(1.f / 60.f);
    state.counters["tweens"] = double(tweens.ActiveCount());
}
BENCHMARK(BM_Advance1000LocalMoves)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(15)
    ->ReportAggregatesOnly(true);

}  // namespace
