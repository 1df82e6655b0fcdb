#include <benchmark/benchmark.h>

#include <algorithm>
#include <filesystem>

#include "AllocationCounter.h"
#include "HeadlessSession.h"
#include "app/GameSession.h"
#include "game/modes/BridgeHandler.h"
#include "game/modes/RubbleHeap.h"
#include "game/modes/TargetBuildingParted.h"
#include "game/modes/VehicleFunctions.h"
#include "game/modes/VehicleModeChanger.h"
#include "platform/core/SaveDirectory.h"
#include "platform/prefs/Prefs.h"
#include "platform/scene/Scene.h"

namespace {

using namespace wy;

// Level 3 loaded, the vehicle parked in the kiosk's build area; `pouring`: both vehicle-function
// components pour, one into the kiosk and one into the bridge, the pipe throwing every frame so that
// every lump of the pool is in the air, with a loose brick caught every frame to keep the dust busy.
void PourOrIdle(benchmark::State& state, bool pouring, bool catching) {
    std::filesystem::path save = CreateTempDirectory("wy-bench");
    {
        app::GameSession session;
        if (!bench::OpenHeadless(session, save, state)) return;
        Prefs::SetInt("CurrentLevelIndex", 2);
        session.StepSeconds(5.0);
        Scene& scene = session.scene();
        auto* changer = scene.FindObjectOfType<game::VehicleModeChanger>();
        auto* kiosk = scene.FindObjectOfType<game::TargetBuildingParted>();
        auto* bridge = scene.FindObjectOfType<game::BridgeHandler>();
        auto* heap = scene.FindObjectOfType<game::RubbleHeap>();
        if (!changer || !kiosk || !bridge || !heap || changer->VehicleFunctions.size() < 2) {
            state.SkipWithError("level 3 lacks its kiosk, bridge, heap or the vehicle its functions");
            return;
        }
        GameObject* vehicle = changer->gameObject();
        vehicle->transform()->SetPosition(kiosk->transform()->position());
        kiosk->MolozNeeded = 1000000;  // never completes while timed
        bridge->bridgeBuildTreshold = 1000000;
        // The heap's pieces serve as the loose bricks dropped into the wagon below.
        heap->SetEnabled(false);
        for (auto& piece : heap->pieces)
            if (piece) piece->SetActive(false);
        game::VehicleFunctions* builder = changer->VehicleFunctions[1].get();
        game::VehicleFunctions* second = changer->VehicleFunctions[0].get();
        if (pouring) {
            changer->ChangeMode(game::VehicleModes::BuildMode);
            for (auto* f : {builder, second}) {
                f->SpawnTime = 0.f;
                f->throwCountPerCall = 1;
            }
            // The other component, shown too, pours into the bridge from where it stands.
            second->gameObject()->SetActive(true);
            second->Mode = game::VehicleModes::BuildMode;
            changer->IncreaseStack(changer->capacity());
            session.Step(10);
            second->BridgeHandler = bridge;
            second->IsSendingBridge = second->IsSendingObjects = true;
        }
        session.StepSeconds(1.0);
        size_t next = 0;
        long frames = 0, throwsBefore = bridge->BridgeBuildCounter + kiosk->MolozGiven;
        long allocations = 0;
        for (auto _ : state) {
            if (pouring) {
                // The wagon kept half full: neither pipe runs dry, and a caught brick always has room.
                if (changer->StackCounter() < changer->capacity() / 2)
                    changer->IncreaseStack(changer->capacity() / 2 - changer->StackCounter());
                builder->IsSendingObjects = true;
                second->IsSendingBridge = second->IsSendingObjects = true;
                // A loose brick dropped into the catch volume: caught at the next step, with dust.
                for (size_t i = 0; catching && i < heap->pieces.size(); ++i) {
                    GameObject* piece = heap->pieces[(next + i) % heap->pieces.size()].get();
                    if (!piece || piece->activeSelf()) continue;
                    piece->transform()->SetPosition(vehicle->transform()->position() + Vec3(0.f, 1.f, 0.f));
                    piece->SetActive(true);
                    next = (next + i + 1) % heap->pieces.size();
                    break;
                }
            }
            bench::StartCountingAllocations();
            session.Step(1);
            allocations += bench::StopCountingAllocations();
            ++frames;
        }
        int inFlight = 0;
        for (auto& lump : builder->PipeObjectsPool) inFlight += lump && lump->activeSelf();
        int dustBusy = 0;
        for (auto& dust : builder->dustParticlePool) dustBusy += dust && dust->gameObject()->activeSelf();
        state.counters["throwsPerFrame"] =
            double(bridge->BridgeBuildCounter + kiosk->MolozGiven - throwsBefore) /
            double(std::max(frames, 1L));
        state.counters["lumpsInFlight"] = inFlight;
        state.counters["dustBusy"] = dustBusy;
        state.counters["allocsPerFrame"] = double(allocations) / double(std::max(frames, 1L));
    }
    std::error_code ec;
    std::filesystem::remove_all(save, ec);
}

void BM_FrameOfLevel3Idle(benchmark::State& state) {
    PourOrIdle(state, false, false);
}
void BM_FrameOfLevel3PouringIntoABuildingAndABridge(benchmark::State& state) {
    PourOrIdle(state, true, true);
}
// The same without bricks to catch: what the throws and their dust alone cost.
void BM_FrameOfLevel3PouringWithoutCatching(benchmark::State& state) {
    PourOrIdle(state, true, false);
}
BENCHMARK(BM_FrameOfLevel3Idle)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(600)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_FrameOfLevel3PouringWithoutCatching)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(600)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_FrameOfLevel3PouringIntoABuildingAndABridge)
    ->Unit(benchmark::kMillisecond)
    ->Iterations(600)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
