/*
 * Finds the dearest physics step in the first four seconds of the level and reports it as the
 * benchmark's time. Each iteration opens a fresh headless session on its own folder, steps it
 * frame by frame and keeps the statistics of the costliest step seen. Those statistics outlive the
 * session and become the counters.
 */
#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>

#include "HeadlessSession.h"
#include "app/GameSession.h"
#include "platform/core/SaveDirectory.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/prefs/Prefs.h"
#include "platform/scene/Scene.h"

namespace {

using namespace wy;

constexpr int kLargestLevel = 2;

// The dearest physics step of the first seconds on the largest level: the one that meets every part of
// every building for the first time, right after the level is built.
void BM_FirstPhysicsStepOfTheLargestLevel(benchmark::State& state) {
    for (auto _ : state) {
        std::filesystem::path save = CreateTempDirectory("wy-bench");
        double worst = 0, pairTests = 0, worstFrame = 0, over5 = 0;
        PhysicsWorld::StepStats worstStep;
        size_t colliders = 0;
        {
            // The inner scope ends the session before its save folder is removed below.
            app::GameSession session;
            if (!bench::OpenHeadless(session, save, state)) return;
            Prefs::SetInt("CurrentLevelIndex", kLargestLevel);
            PhysicsWorld& world = session.scene().Service<PhysicsWorld>();
            for (long f = 0, n = session.FramesCovering(4.0); f < n; ++f) {
                session.Step(1);
                const auto& s = world.lastStep();
                // A step's cost is the sum of its five phases, so the worst step is the worst
                // total, not the worst single phase.
                double ms = s.syncMs + s.simulateMs + s.writeBackMs + s.contactsMs + s.deliverMs;
                // The comparison adds 1 or 0, which makes this a count of steps.
                over5 += ms > 5.0;
                if (ms > worst) {
                    worst = ms;
                    worstFrame = double(f);
                    pairTests = s.pairTests;
                    // A copy, since it is read after the session and its physics world are gone.
                    worstStep = s;
                }
                colliders = std::max(colliders, world.colliderCount());
            }
        }
        std::error_code ec;
        std::filesystem::remove_all(save, ec);
        // The phases are in milliseconds and manual time is in seconds: 8 ms is passed as 0.008.
        state.SetIterationTime(worst / 1000.0);
        // Counters are assigned, not summed, so they describe the last iteration, while the time
        // covers all of them.
        state.counters["pairTests"] = pairTests;
        state.counters["colliders"] = double(colliders);
        state.counters["worstFrame"] = worstFrame;
        state.counters["stepsOver5ms"] = over5;
        state.counters["syncMs"] = worstStep.syncMs;
        state.counters["simMs"] = worstStep.simulateMs;
        state.counters["writeMs"] = worstStep.writeBackMs;
        state.counters["pairsMs"] = worstStep.contactsMs;
        state.counters["deliverMs"] = worstStep.deliverMs;
    }
}
BENCHMARK(BM_FirstPhysicsStepOfTheLargestLevel)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(3)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

}  // namespace
