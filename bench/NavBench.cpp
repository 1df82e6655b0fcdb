/*
 * Times the building of a navigation mesh, the rebuilding of one tile and the moves of an agent.
 * Each benchmark sets up its own yard outside the timed loop, as a scene of box sources laid out
 * from a fixed seed. The yard only places the sources: the mesh has to be built from them before a
 * tile is rebuilt or an agent is placed.
 */
#include <benchmark/benchmark.h>

#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavMeshSource.h"
#include "platform/nav/NavMeshSurface.h"
#include "platform/scene/Scene.h"

namespace {

using namespace wy;

// A 120 x 120 m yard: flat ground, 30 buildings of assorted sizes and turns, and two raised decks.
struct Yard {
    Scene scene;
    GameObject* level = nullptr;
    NavMeshSurface* surface = nullptr;
    std::vector<GameObject*> buildings;

    Yard() {
        level = scene.CreateObject("Yard");
        surface = level->AddComponent<NavMeshSurface>();
        // The benchmarks call BuildNavMesh themselves, so that the build falls inside or outside
        // the timing as each one needs.
        surface->buildOnStart = false;
        // Boxes are centred on their position: the ground, 1 m thick at -0.5, has its top at y 0.
        // The decks' tops come to 1.5 + 1.5 = 3 m and 0.3 + 0.3 = 0.6 m.
        Add("Ground", NavSourceKind::Walkable, {0.f, -0.5f, 0.f}, {120.f, 1.f, 120.f}, 0.f);
        Add("DeckA", NavSourceKind::Walkable, {-40.f, 1.5f, 40.f}, {12.f, 3.f, 10.f}, 15.f);
        Add("DeckB", NavSourceKind::Walkable, {35.f, 0.3f, -45.f}, {10.f, 0.6f, 14.f}, 0.f);
        // Seeded before the first draw, so that a repetition gets the same buildings as the one
        // before it.
        Random::InitState(2024);
        for (int i = 0; i < 30; ++i) {
            Vec3 size(Random::Range(4.f, 12.f), Random::Range(3.f, 15.f), Random::Range(4.f, 12.f));
            // Half the height as y stands the building on the ground: one 10 m tall is centred at
            // 5.
            Vec3 at(Random::Range(-52.f, 52.f), size.y * 0.5f, Random::Range(-52.f, 52.f));
            buildings.push_back(Add("Building", NavSourceKind::Obstacle, at, size, Random::Range(0.f, 90.f)));
        }
    }
    GameObject* Add(const char* name, NavSourceKind kind, const Vec3& at, const Vec3& size, float yaw) {
        GameObject* o = scene.CreateObject(name, level->transform());
        o->transform()->SetPositionAndRotation(at, math::Euler({0.f, yaw, 0.f}));
        auto* source = o->AddComponent<NavMeshSource>();
        source->kind = kind;
        source->size = size;
        return o;
    }
};

void BM_NavBuild120mYard30Buildings(benchmark::State& state) {
    Yard yard;
    for (auto _ : state) {
        if (!yard.surface->BuildNavMesh()) state.SkipWithError("build failed");
    }
    // Read after the loop, so these describe the mesh of the last build.
    state.counters["tiles"] = float(yard.surface->tileCount());
    state.counters["polys"] = float(yard.surface->polyCount());
}
BENCHMARK(BM_NavBuild120mYard30Buildings)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// One building falls: its tile is rebuilt from the sources as they now are.
void BM_NavRebuildOneTile(benchmark::State& state) {
    Yard yard;
    yard.surface->BuildNavMesh();
    GameObject* building = yard.buildings[3];
    // Taken once, as the building is only switched on and off and never moved.
    Vec3 at = building->transform()->position();
    bool standing = true;
    for (auto _ : state) {
        // The first iteration takes the building away, the second puts it back, and so on. The
        // time is thus a mean over rebuilds with and without the obstacle.
        standing = !standing;
        building->SetActive(standing);
        if (!yard.surface->RebuildTile(at)) state.SkipWithError("rebuild failed");
    }
}
BENCHMARK(BM_NavRebuildOneTile)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// A built yard with one agent at its south edge.
NavMeshAgent* PlaceDriver(Yard& yard, benchmark::State& state) {
    // The mesh comes first, because the agent is checked against it as soon as it is added.
    yard.surface->BuildNavMesh();
    GameObject* driver = yard.scene.CreateObject("Driver");
    // The ground ends at z -60, so the agent starts 2 m inside the edge.
    driver->transform()->SetPosition({0.f, 0.f, -58.f});
    auto* agent = driver->AddComponent<NavMeshAgent>();
    if (!agent->isOnNavMesh()) state.SkipWithError("agent not on the mesh");
    return agent;
}

// A frame's worth of driving (6 m/s at 60 Hz) in a changing direction, often into buildings and edges.
void BM_NavAgentMove(benchmark::State& state) {
    Yard yard;
    NavMeshAgent* agent = PlaceDriver(yard, state);
    float heading = 0.f;
    for (auto _ : state) {
        heading += 0.013f;
        // 6 m/s over 1/60 s is 0.1 m, the most either axis gets. The factor 0.7 keeps the two
        // waves out of step, so the path does not repeat one simple loop.
        Vec3 offset(std::sin(heading) * 0.1f, 0.f, std::cos(heading * 0.7f) * 0.1f);
        benchmark::DoNotOptimize(agent->Move(offset));
    }
}
BENCHMARK(BM_NavAgentMove)->Unit(benchmark::kMicrosecond)->Repetitions(5)->ReportAggregatesOnly(true);

// The dearer case: every move hits the yard's edge and slides along it, back and forth.
void BM_NavAgentMoveSlidingOnEdge(benchmark::State& state) {
    Yard yard;
    NavMeshAgent* agent = PlaceDriver(yard, state);
    int i = 0;
    for (auto _ : state) {
        // Moves 0 to 19 go towards +x and 20 to 39 towards -x. Each run asks for 20 x 0.1 = 2 m,
        // so the requested sideways moves cancel out after 40.
        float side = (i++ / 20) % 2 == 0 ? 0.1f : -0.1f;
        // The constant -0.3 in z keeps pressing the agent south against the edge.
        benchmark::DoNotOptimize(agent->Move({side, 0.f, -0.3f}));
    }
}
BENCHMARK(BM_NavAgentMoveSlidingOnEdge)
    ->Unit(benchmark::kMicrosecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
