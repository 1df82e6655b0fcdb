#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "HeadlessSession.h"
#include "app/GameSession.h"
#include "game/base/BaseBuildArea.h"
#include "game/base/DrillControl.h"
#include "game/base/FactoryScript.h"
#include "game/base/StashArea.h"
#include "game/core/GameManager.h"
#include "game/core/PoolManager.h"
#include "game/items/Collectible.h"
#include "game/items/StackControl.h"
#include "platform/core/SaveDirectory.h"
#include "platform/physics/PhysicsWorld.h"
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
        if (!bench::OpenHeadless(session, save, state)) return;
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

// What the last frame's physics step cost, in ms.
double StepMs(PhysicsWorld& world) {
    const auto& s = world.lastStep();
    return s.syncMs + s.simulateMs + s.writeBackMs + s.contactsMs + s.deliverMs;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0.0 : v[v.size() / 2];
}

// The physics step in which the spender pays five gold into a factory pad and stashes a brick at the
// same time, against an idle step of the same scene: both pads are moved under the parked vehicle.
// Reported in ms: the manual time is what the paying step costs above the idle one (at most 0.2 ms).
void BM_PhysicsStepPayingAndStashing(benchmark::State& state) {
    constexpr int kBursts = 12, kStepsPerBurst = 20;
    for (auto _ : state) {
        std::filesystem::path save = CreateTempDirectory("wy-bench");
        double idle = 0, paying = 0, sync = 0, deliver = 0, goldPerStep = 0, bricksPerStep = 0;
        {
            app::GameSession session;
            if (!bench::OpenHeadless(session, save, state)) return;
            Scene& scene = session.scene();
            // Level 3: the grass pad is shown; the cement factory bought, its stash without end.
            Prefs::SetInt("CurrentLevelIndex", 3);
            Prefs::SetInt("CementFactoryPad_CurrentGold", 30);
            game::BaseBuildArea* pad = nullptr;
            for (auto* p : scene.FindObjectsOfType<game::BaseBuildArea>(true))
                if (p->BUILD_AREA_NAME == "GrassFactoryPad") pad = p;
            game::StashArea* stash = nullptr;
            for (auto* s : scene.FindObjectsOfType<game::StashArea>(true))
                if (s->linkedFactory && s->linkedFactory->FACTORYNAME == "CementFactory") stash = s;
            auto* stack = scene.FindObjectOfType<game::StackControl>();
            if (!pad || !stash || !stack || !game::GameManager::instance) {
                state.SkipWithError("the base has no grass pad, cement stash or stack");
                return;
            }
            pad->goldNeeded = 1 << 30;
            stash->linkedFactory->defaultStashCapacity = 1 << 30;
            session.StepSeconds(4.0);
            stack->SetGoldCount(1 << 30);
            PhysicsWorld& world = scene.Service<PhysicsWorld>();
            // Bricks to stash come from the pool between bursts, their flights to the stack settled, as
            // when a player drives in with a load; a burst is as long as paying a dear pad takes.
            const Vec3 at = stack->gameObject()->transform()->root()->position();
            const Vec3 padHome = pad->transform()->position(), stashHome = stash->transform()->position();
            std::vector<double> idleMs, payingMs, syncMs, deliverMs;
            int gold = 0, bricks = 0;
            for (int burst = 0; burst < kBursts; ++burst) {
                while (stack->BrickCount() < kStepsPerBurst + 2)
                    if (auto* brick = game::GameManager::instance->poolManager->GetBrickFromPool())
                        stack->CollectObject(brick->GetComponent<game::Collectible>());
                    else
                        break;
                pad->transform()->SetPosition(padHome);
                stash->transform()->SetPosition(stashHome);
                session.StepSeconds(1.5);
                for (int i = 0; i < kStepsPerBurst; ++i) {
                    session.Step(1);
                    idleMs.push_back(StepMs(world));
                }
                // Both under the vehicle's spender (parked at 0, -12): the pad in front, the stash behind.
                pad->transform()->SetPosition(Vec3(at.x, 0.f, at.z + 1.4f));
                stash->transform()->SetPosition(Vec3(at.x, 0.f, at.z - 1.4f));
                const int goldBefore = pad->currentGold, bricksBefore = stack->BrickCount();
                for (int i = 0; i < kStepsPerBurst; ++i) {
                    session.Step(1);
                    payingMs.push_back(StepMs(world));
                    syncMs.push_back(world.lastStep().syncMs);
                    deliverMs.push_back(world.lastStep().deliverMs);
                }
                gold += pad->currentGold - goldBefore;
                bricks += bricksBefore - stack->BrickCount();
            }
            idle = Median(idleMs);
            sync = Median(syncMs);
            deliver = Median(deliverMs);
            paying = Median(payingMs);
            goldPerStep = double(gold) / (kBursts * kStepsPerBurst);
            bricksPerStep = double(bricks) / (kBursts * kStepsPerBurst);
        }
        std::error_code ec;
        std::filesystem::remove_all(save, ec);
        state.SetIterationTime(std::max(0.0, paying - idle) / 1000.0);
        state.counters["idleMs"] = idle;
        state.counters["payingMs"] = paying;
        state.counters["payingSyncMs"] = sync;        // the bodies of the items in flight
        state.counters["payingDeliverMs"] = deliver;  // the spender's payments themselves
        state.counters["goldPerStep"] = goldPerStep;
        state.counters["bricksPerStep"] = bricksPerStep;
    }
}
BENCHMARK(BM_PhysicsStepPayingAndStashing)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Iterations(1)
    ->Repetitions(3)
    ->ReportAggregatesOnly(true);

}  // namespace
