#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>

#include "app/GameSession.h"
#include "game/core/Level.h"
#include "game/core/LevelManager.h"
#include "game/demolition/Bricks.h"
#include "game/demolition/BuildingPartedCollision.h"
#include "platform/core/SaveDirectory.h"
#include "platform/prefs/Prefs.h"
#include "platform/scene/Scene.h"

namespace {

using namespace wy;

constexpr int kLargestLevel = 2;  // the most buildings and parts of the level list

// The real scene on a fresh save, playing the largest level once it has slid in and the gate is open.
struct LargestLevel {
    std::filesystem::path save = CreateTempDirectory("wy-bench");
    app::GameSession session;

    LargestLevel() {
        app::Options options;
        options.headless = true;
        options.saveDir = save.string();
        if (!session.Open(options, "")) return;
        Prefs::SetInt("CurrentLevelIndex", kLargestLevel);
        session.StepSeconds(4.0);
    }
    ~LargestLevel() {
        std::error_code ec;
        std::filesystem::remove_all(save, ec);
    }
    game::Level* level() {
        auto* manager = session.scene().FindObjectOfType<game::LevelManager>();
        return manager && manager->loadedLevel ? manager->loadedLevel->GetComponent<game::Level>() : nullptr;
    }
    game::BuildingPartedCollision* LargestBuilding() {
        game::BuildingPartedCollision* largest = nullptr;
        for (auto* b : session.scene().FindObjectsOfType<game::BuildingPartedCollision>())
            if (!largest || b->BuildingParts.size() > largest->BuildingParts.size()) largest = b;
        return largest;
    }
};

// One headless frame of the largest level standing idle: the vehicle parked, nothing falling.
void BM_IdleFrameOfTheLargestLevel(benchmark::State& state) {
    LargestLevel world;
    if (!world.level()) {
        state.SkipWithError("the largest level did not load");
        return;
    }
    for (auto _ : state) world.session.Step(1);
    state.counters["objects"] = double(world.session.scene().objectCount());
}
BENCHMARK(BM_IdleFrameOfTheLargestLevel)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The frame in which the largest building collapses: every remaining part comes loose and the owed
// bricks start their flights. The parts before the last contact are loosened outside the timing.
void BM_FrameOfTheLargestCollapse(benchmark::State& state) {
    for (auto _ : state) {
        auto world = std::make_unique<LargestLevel>();
        game::BuildingPartedCollision* building = world->LargestBuilding();
        if (!building) {
            state.SkipWithError("no building");
            return;
        }
        // Loosen up to the 80 % line (spread over frames, as a breaker would), then one contact more.
        auto parts = building->BuildingParts;
        size_t before = size_t(double(parts.size()) / 1.25);
        for (size_t i = 0; i < before; ++i) {
            parts[i]->gameObject()->GetComponent<game::Bricks>()->EnableBrickPhysics();
            if (i % 8 == 7) world->session.Step(1);
        }
        world->session.Step(1);
        auto t0 = std::chrono::steady_clock::now();
        parts[before]->gameObject()->GetComponent<game::Bricks>()->EnableBrickPhysics();
        world->session.Step(1);
        auto t1 = std::chrono::steady_clock::now();
        if (!building->IsBuildingCollapsed) state.SkipWithError("the building did not collapse");
        state.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        state.counters["parts"] = double(parts.size());
    }
}
BENCHMARK(BM_FrameOfTheLargestCollapse)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(5)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

}  // namespace
