#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "app/GameSession.h"
#include "game/base/DrillControl.h"
#include "game/base/FactoryScript.h"
#include "platform/core/SaveDirectory.h"
#include "platform/prefs/Prefs.h"
#include "platform/scene/Scene.h"

namespace {

using namespace wy;

// The real scene with every factory bought and stashed full and the drill making bricks, the vehicle
// parked in the base; depots large enough that nothing stops while it is timed.
void BM_FrameOfTheBaseProducing(benchmark::State& state) {
    std::filesystem::path save = CreateTempDirectory("wy-bench");
    {
        app::GameSession session;
        app::Options options;
        options.headless = true;
        options.saveDir = save.string();
        if (!session.Open(options, "")) {
            state.SkipWithError("the scene did not open");
            return;
        }
        Prefs::SetInt("CurrentLevelIndex", 5);
        for (const char* pad : {"CementFactoryPad", "GrassFactoryPad", "SawmillPad"})
            Prefs::SetInt(std::string(pad) + "_CurrentGold", 1000);
        for (auto* factory : session.scene().FindObjectsOfType<game::FactoryScript>(true)) {
            factory->defaultDepotCapacity = 100000;
            factory->defaultStashCapacity = 100000;
            Prefs::SetInt(factory->FACTORYNAME + "_stashed", 100000);
        }
        for (auto* drill : session.scene().FindObjectsOfType<game::DrillControl>(true))
            drill->defaultDepotCapacity = 100000;
        session.StepSeconds(4.0);
        for (auto _ : state) session.Step(1);
        int producing = 0;
        for (auto* factory : session.scene().FindObjectsOfType<game::FactoryScript>())
            producing += factory->IsProducting;
        state.counters["factoriesProducing"] = producing;
        state.counters["objects"] = double(session.scene().objectCount());
    }
    std::error_code ec;
    std::filesystem::remove_all(save, ec);
}
BENCHMARK(BM_FrameOfTheBaseProducing)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
