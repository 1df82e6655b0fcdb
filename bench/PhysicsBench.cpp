/*
 * Measures physics steps on a synthetic city of kinematic building parts and loose rubble, in
 * three states: rubble kept awake, rubble at rest, and triggers sweeping through the parts. The
 * city's constructor builds everything and runs the world until the rubble has settled, so that
 * setup stays out of the timings. Each benchmark then steps the world itself and ends by
 * publishing the phases of the final step as counters.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "platform/core/Random.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/Scene.h"

namespace {

using namespace wy;

// Reads only the world's latest step, so the counters are a snapshot of the last iteration and not
// a mean. Call it after the timed loop.
void Phases(benchmark::State& state, const PhysicsWorld& world) {
    const auto& s = world.lastStep();
    state.counters["syncMs"] = s.syncMs;
    state.counters["simMs"] = s.simulateMs;
    state.counters["writeMs"] = s.writeBackMs;
    state.counters["pairsMs"] = s.contactsMs;
    state.counters["deliverMs"] = s.deliverMs;
    state.counters["pairTests"] = s.pairTests;
    state.counters["overlaps"] = s.activePairs;
    state.counters["awake"] = s.awakeBodies;
}

// Gives every trigger a receiver for its events. The handlers do no more than increment, so the
// delivery time is hardly theirs.
class EventCounter : public Component {
public:
    int events = 0;
    void OnTriggerEnter(Collider&) override { ++events; }
    void OnTriggerStay(Collider&) override { ++events; }
    void OnTriggerExit(Collider&) override { ++events; }
};

// Ten buildings of 200 kinematic parts (5 x 4 x 10 blocks, touching), rubble of 300 loose dynamic parts
// heaped around them on a static ground, and optionally trigger volumes sweeping through the buildings.
struct City {
    Scene scene;
    // Bound from the scene, which must therefore stay declared above it.
    PhysicsWorld& world = scene.Service<PhysicsWorld>();
    std::vector<Rigidbody*> loose;
    std::vector<Transform*> triggers;
    int step = 0;

    explicit City(int triggerCount) {
        Random::InitState(7);
        GameObject* ground = scene.CreateObject("Ground");
        // Centred at x 60 and 200 m long, the ground runs from -40 to 160, under all the buildings
        // at x 0 to 108. Its top is at y 0.
        ground->transform()->SetPosition(Vec3(60.f, -0.5f, 0.f));
        ground->AddComponent<BoxCollider>()->size = Vec3(200.f, 1.f, 60.f);
        for (int b = 0; b < 10; ++b) {
            GameObject* building = scene.CreateObject("Building");
            building->transform()->SetPosition(Vec3(float(b) * 12.f, 0.f, 0.f));
            for (int x = 0; x < 5; ++x)
                for (int z = 0; z < 4; ++z)
                    for (int y = 0; y < 10; ++y) {
                        GameObject* part = scene.CreateObject("Part", building->transform());
                        // The half metre stands the lowest row of unit blocks on the ground.
                        part->transform()->SetLocalPosition(Vec3(float(x), float(y) + 0.5f, float(z)));
                        part->AddComponent<Rigidbody>()->isKinematic = true;
                        part->AddComponent<BoxCollider>();
                    }
        }
        for (int i = 0; i < 300; ++i) {
            // Bricks are dealt out in turn, 30 to a heap and ten to a layer: brick 237 goes to
            // heap 7, layer 2.
            int heap = i % 10;
            int layer = i / 10 / 10;
            // Blocks reach from -0.5 to 4.5 of a building's x and the next building starts at
            // 11.5, so heaps centred at 7.5 with 1.2 m of spread lie in the gap. Layers are 0.55 m
            // apart for bricks 0.5 m high, which leaves 0.05 m between them at the start.
            Vec3 at(float(heap) * 12.f + 7.5f + Random::Range(-1.2f, 1.2f), 0.3f + 0.55f * float(layer),
                    Random::Range(-0.5f, 4.5f));
            GameObject* brick = scene.CreateObject("Brick");
            brick->transform()->SetPosition(at);
            brick->transform()->SetRotation(math::Euler(Vec3(0.f, Random::Range(0.f, 90.f), 0.f)));
            loose.push_back(brick->AddComponent<Rigidbody>());
            brick->AddComponent<BoxCollider>()->size = Vec3(0.8f, 0.5f, 0.4f);
        }
        for (int i = 0; i < triggerCount; ++i) {
            GameObject* t = scene.CreateObject("Scoop");
            t->AddComponent<Rigidbody>()->isKinematic = true;
            BoxCollider* box = t->AddComponent<BoxCollider>();
            box->isTrigger = true;
            box->size = Vec3(2.f);
            t->AddComponent<EventCounter>();
            triggers.push_back(t->transform());
        }
        // Puts the triggers on their paths before the first step. They wait there while the rubble
        // settles.
        MoveTriggers();
        for (int i = 0; i < 200; ++i) world.Step(Scene::kFixedStep);  // rubble settles, idle parts sleep
    }

    // Each trigger sweeps back and forth along one building row at its own height.
    void MoveTriggers() {
        ++step;
        for (size_t i = 0; i < triggers.size(); ++i) {
            float phase = float(step) * 0.02f + float(i) * 0.7f;
            // x swings between 5 and 115. The phase grows by 0.02 a step and is scaled by 0.15, so
            // the angle gains 0.003 and a full sweep there and back takes about 2,094 steps. The
            // 0.7 offset spreads the triggers along it.
            float x = 60.f + 55.f * std::sin(phase * 0.15f);
            triggers[i]->SetPosition(Vec3(x, 1.f + float(i % 9), float(i % 4)));
        }
    }
};

// One physics step with every loose part awake: the frames right after a collapse.
void BM_PhysicsStep_2000Kinematic300DynamicAwake(benchmark::State& state) {
    City city(0);
    for (auto _ : state) {
        // Woken before every step, or bodies that fall asleep would make the later iterations
        // cheaper. The wake calls are part of the measured time.
        for (Rigidbody* rb : city.loose) rb->WakeUp();
        city.world.Step(Scene::kFixedStep);
    }
    Phases(state, city.world);
}
BENCHMARK(BM_PhysicsStep_2000Kinematic300DynamicAwake)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The same city once the rubble has come to rest and gone to sleep.
void BM_PhysicsStep_2000Kinematic300DynamicSettled(benchmark::State& state) {
    City city(0);
    // Adds to the 200 steps of the constructor, 500 in all before the timing starts.
    for (int i = 0; i < 300; ++i) city.world.Step(Scene::kFixedStep);
    for (auto _ : state) city.world.Step(Scene::kFixedStep);
    Phases(state, city.world);
}
BENCHMARK(BM_PhysicsStep_2000Kinematic300DynamicSettled)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

// The event pass alone (exact pair tests and delivery) for 20 moving triggers among those parts.
void BM_PhysicsEventPass_20Triggers(benchmark::State& state) {
    City city(20);
    for (auto _ : state) {
        city.MoveTriggers();
        city.world.Step(Scene::kFixedStep);
        const auto& s = city.world.lastStep();
        // Only the two event phases count, turned from milliseconds into seconds. Moving the
        // triggers and simulating the bodies stay out of the result.
        state.SetIterationTime((s.contactsMs + s.deliverMs) / 1000.0);
    }
    Phases(state, city.world);
}
BENCHMARK(BM_PhysicsEventPass_20Triggers)
    ->Unit(benchmark::kMillisecond)
    ->UseManualTime()
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace
