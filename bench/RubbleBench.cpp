// Eight buildings of touching cubes on a ground, two of them collapsing, with a growing trigger; run on
// the engine and on bare Bullet with the same settings, frame by frame, and compared.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include "platform/physics/BoxCollider.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/Scene.h"

namespace {

using namespace wy;
using Clock = std::chrono::steady_clock;

// CubeCentre packs 250 cubes into each building, so this count must stay a multiple of 250 for
// every building to be whole. kLoose likewise takes whole buildings from the front of the
// numbering.
constexpr int kCubes = 2000;
constexpr int kLoose = 500;  // buildings 0 and 1
// At 1/60 s a frame this is ten seconds of simulated time. Measure's percentiles are taken over
// these 600 samples.
constexpr int kFrames = 600;
constexpr float kFrameTime = 1.f / 60.f;
// The release falls on the step where the growing trigger first reaches into building 0. In
// RunBare the trigger's half size is then 0.5 * 2.02 = 1.01, so its edge is at z = -2.25 + 1.01 =
// -1.24, just past the building's face at -1.25. One step earlier the two only touch.
constexpr int kReleaseStep = 51;
constexpr float kHalf = 0.25f;
constexpr float kDamping = 0.1f;  // Bullet's own damping figure, for both runs

// Collapse turns the loose cubes dynamic at kReleaseStep, CollapseThrown also gives each one a
// starting velocity, and Idle leaves them all kinematic while the trigger still grows.
enum class Variant { Collapse, CollapseThrown, Idle };

// The solver and sleeping settings both runs use.
struct Settings {
    int solverIterations = 10;
    float sleepLinear = 0.1f, sleepAngular = 0.1f;
    float contactSlop = 0.005f;
};

// Numbers run along z first, then x, then up, then to the next building 8 m along. Cube 637 is in
// building 2 with rest 137, so iy = 5, ix = 2, iz = 2 and its centre is (16, 2.75, 0). The spacing
// of 0.5 equals two kHalf, which makes neighbours touch, and the lowest layer's underside lies at
// y = 0.
Vec3 CubeCentre(int i) {
    int b = i / 250, rest = i % 250;
    int iy = rest / 25, ix = (rest % 25) / 5, iz = rest % 5;
    return Vec3(8.f * float(b) + 0.5f * float(ix - 2), 0.25f + 0.5f * float(iy), 0.5f * float(iz - 2));
}

// A fixed direction per cube for the thrown variant, each component in [-1, 1].
Vec3 Throw(int i) {
    // A hash in place of a random generator, so both runs and every repeat throw a cube the same
    // way. The low 16 bits map 0 to -1 and 65535 to 1.
    auto h = [](uint32_t x) {
        x ^= x >> 16;
        x *= 0x7feb352du;
        x ^= x >> 15;
        x *= 0x846ca68bu;
        x ^= x >> 16;
        return float(x & 0xffffu) / 32767.5f - 1.f;
    };
    // Three consecutive keys per cube, so no two components share a key. Cube 0 has key 0 for x,
    // which hashes to 0 and gives -1, or -0.5 after the halving below.
    uint32_t k = uint32_t(i) * 3u;
    return Vec3(h(k), h(k + 1), h(k + 2)) * 0.5f;
}

// Steps count from 1, so the first one already uses 1.02, and step 50 doubles the box. Both runs
// take the scale from here and so test the same trigger size on the same step.
float TriggerScale(int step) {
    return 1.f + float(step) / 50.f;
}

// The thread's own CPU time: on a busy machine it shows what the work costs without the waiting.
double CpuMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return double(t.tv_sec) * 1e3 + double(t.tv_nsec) * 1e-6;
}

// What one run hands back. The engine and bare runs both fill the frame times, cube counts and
// trigger counts, while the phase and step timings stay zero for a bare run.
struct Outcome {
    std::vector<double> frameMs;
    std::vector<double> frameCpuMs;
    // Stays -1 until a frame runs a fixed step, and Measure then leaves no frame out of
    // maxAfterFirst.
    int firstStepFrame = -1;
    // Cubes whose centre ends under y = 2. A standing building already counts 100, its four lowest
    // layers (0.25 to 1.75), so an undisturbed run gives 800 in all and 200 among the loose ones.
    int below = 0, belowLoose = 0;
    // A cube that leaves the trigger and comes back adds two to enters but one to distinct.
    int enters = 0, exits = 0, distinct = 0;
    int awakeAtEnd = 0;
    PhysicsWorld::StepStats phases;  // the engine's, summed over the run
    PhysicsWorld::StepStats firstStep, releaseStep;
    double releaseMs = 0;  // the engine's: making the 500 cubes dynamic, before the step
    double firstStepMs = 0;
};

// ---- the engine ----------------------------------------------------------------------------------------

class TriggerCount : public Component {
public:
    // Has to be set before the first trigger event. The lookup with at throws for a collider that
    // is not in the map, so the trigger must report cubes alone.
    std::unordered_map<const Collider*, int>* index = nullptr;
    std::set<int> seen;
    int enters = 0, exits = 0;
    void OnTriggerEnter(Collider& other) override {
        ++enters;
        seen.insert(index->at(&other));
    }
    void OnTriggerExit(Collider&) override { ++exits; }
};

// Grows the trigger, releases the loose cubes and gathers the engine's step timings. Its pointers
// lead into RunEngine's locals and must all be set before the first frame. Each FixedUpdate reads
// the stats of the step before it, so the run's last step never enters the sums.
class Driver : public Component {
public:
    Variant variant = Variant::Collapse;
    std::vector<Rigidbody*>* cubes = nullptr;
    int step = 0;
    PhysicsWorld* world = nullptr;
    PhysicsWorld::StepStats* phases = nullptr;
    double* firstStepMs = nullptr;
    PhysicsWorld::StepStats* firstStep = nullptr;
    PhysicsWorld::StepStats* releaseStep = nullptr;
    double* releaseMs = nullptr;
    void FixedUpdate() override {
        // On the first call no step has finished yet, so there are no stats to read.
        if (step > 0) {
            const auto& s = world->lastStep();
            phases->syncMs += s.syncMs;
            phases->simulateMs += s.simulateMs;
            phases->writeBackMs += s.writeBackMs;
            phases->contactsMs += s.contactsMs;
            phases->deliverMs += s.deliverMs;
            phases->pairTests += s.pairTests;
            phases->awakeBodies += s.bulletStartPass;  // counts the steps whose start pass ran
            // The counter has not moved yet at this point, so it still names the step these stats
            // belong to.
            if (step == 1) {
                *firstStepMs = s.syncMs + s.simulateMs + s.writeBackMs + s.contactsMs + s.deliverMs;
                *firstStep = s;
            }
            if (step == kReleaseStep) *releaseStep = s;
        }
        // Advanced before the scale and the release are worked out, so both use the number of the
        // step about to run, as RunBare does.
        ++step;
        transform()->SetLocalScale(Vec3(TriggerScale(step)));
        // Passes on exactly one step, so the cubes are released once and releaseMs is written
        // once. Under Idle it stays 0.
        if (step != kReleaseStep || variant == Variant::Idle) return;
        auto t0 = Clock::now();
        for (int i = 0; i < kLoose; ++i) {
            // Relies on cubes being in CubeCentre's order, where the first kLoose entries are
            // buildings 0 and 1.
            Rigidbody* rb = (*cubes)[size_t(i)];
            rb->SetIsKinematic(false);
            if (variant == Variant::CollapseThrown) rb->SetVelocity(Throw(i));
        }
        *releaseMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    }
};

// Builds the scene, runs kFrames frames and counts the result. The driver writes straight into
// out, which is declared before the scene and so outlives it.
Outcome RunEngine(Variant variant, const Settings& s) {
    Outcome out;
    Scene scene;
    PhysicsWorld& world = scene.Service<PhysicsWorld>();
    // Edited as a copy of the current settings, so whatever the benchmark does not set keeps the
    // engine's value.
    PhysicsSettings ws = world.settings();
    ws.solverIterations = s.solverIterations;
    ws.sleepLinear = s.sleepLinear;
    ws.sleepAngular = s.sleepAngular;
    ws.contactSlop = s.contactSlop;
    world.SetSettings(ws);
    GameObject* ground = scene.CreateObject("Ground");
    // With a height of 1 this puts the top face at y = 0, where the lowest cubes stand.
    ground->transform()->SetPosition(Vec3(0.f, -0.5f, 0.f));
    ground->AddComponent<BoxCollider>()->size = Vec3(200.f, 1.f, 200.f);

    // Bullet keeps (1 - d)^dt each step; the engine's drag keeps 1 / (1 + drag dt).
    float drag = (std::pow(1.f - kDamping, -Scene::kFixedStep) - 1.f) / Scene::kFixedStep;
    std::vector<Rigidbody*> cubes;
    std::unordered_map<const Collider*, int> index;
    for (int i = 0; i < kCubes; ++i) {
        GameObject* o = scene.CreateObject("Cube");
        o->transform()->SetPosition(CubeCentre(i));
        Rigidbody* rb = o->AddComponent<Rigidbody>();
        // Kinematic cubes hold the buildings up until Driver releases some of them. The rest stay
        // kinematic for the whole run.
        rb->isKinematic = true;
        rb->mass = 1.f;
        // For a short step the converted drag is close to -ln 0.9, about 0.105, rather than the
        // 0.1 of kDamping.
        rb->drag = drag;
        rb->angularDrag = drag;
        BoxCollider* box = o->AddComponent<BoxCollider>();
        box->size = Vec3(2.f * kHalf);
        box->material = PhysicsMaterial{1.f, 0.f};
        cubes.push_back(rb);
        // Lets TriggerCount turn the collider it is told about back into a cube number.
        index[box] = i;
    }
    GameObject* trigger = scene.CreateObject("Trigger");
    trigger->transform()->SetPosition(Vec3(0.f, 0.5f, -2.25f));
    trigger->AddComponent<BoxCollider>()->isTrigger = true;
    TriggerCount* count = trigger->AddComponent<TriggerCount>();
    count->index = &index;
    Driver* driver = trigger->AddComponent<Driver>();
    driver->variant = variant;
    driver->cubes = &cubes;
    driver->world = &world;
    driver->phases = &out.phases;
    driver->firstStepMs = &out.firstStepMs;
    driver->firstStep = &out.firstStep;
    driver->releaseStep = &out.releaseStep;
    driver->releaseMs = &out.releaseMs;

    for (int f = 0; f < kFrames; ++f) {
        // A frame may run no fixed step at all, so the counter is compared across the frame to
        // find the one that ran the first step.
        int before = driver->step;
        double c0 = CpuMs();
        auto t0 = Clock::now();
        scene.RunFrame(kFrameTime);
        out.frameMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        out.frameCpuMs.push_back(CpuMs() - c0);
        if (before == 0 && driver->step > 0) out.firstStepFrame = f;
    }
    for (int i = 0; i < kCubes; ++i) {
        // The same height test as in RunBare, so the two counts can be set side by side.
        bool low = cubes[size_t(i)]->transform()->position().y < 2.f;
        out.below += low;
        out.belowLoose += low && i < kLoose;
    }
    out.enters = count->enters;
    out.exits = count->exits;
    // Cubes that are still kinematic are left out, so this counts released cubes that have not
    // come to rest.
    for (Rigidbody* rb : cubes) out.awakeAtEnd += !rb->isKinematic && !rb->IsSleeping();
    out.distinct = int(count->seen.size());
    return out;
}

// ---- bare Bullet ---------------------------------------------------------------------------------------

struct ExactOverlaps final : btCollisionWorld::ContactResultCallback {
    // The caller must set both pointers before the contact test. A pair of boxes can report
    // several points, and the set keeps the other object once.
    std::set<const btCollisionObject*>* out;
    const btCollisionObject* self;
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int,
                             const btCollisionObjectWrapper* b, int, int) override {
        // Bullet can also report points with a gap between the shapes; only a negative distance is
        // real overlap. The trigger may come as either a or b, so the other one of the two is
        // kept.
        if (cp.getDistance() < 0)
            out->insert(a->getCollisionObject() == self ? b->getCollisionObject() : a->getCollisionObject());
        return 0;
    }
};

// Repeats RunEngine's scene and schedule with Bullet objects alone: the same positions, release
// step, throws and trigger growth. The fixed-step loop is written out by hand because no Scene
// drives it.
Outcome RunBare(Variant variant, const Settings& s) {
    Outcome out;
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    // Exact box-box tests for the trigger, as the engine makes them.
    dispatcher.registerClosestPointsCreateFunc(
        BOX_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE,
        config.getCollisionAlgorithmCreateFunc(BOX_SHAPE_PROXYTYPE, BOX_SHAPE_PROXYTYPE));
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    btDiscreteDynamicsWorld world(&dispatcher, &broadphase, &solver, &config);
    world.setGravity(btVector3(0, -9.81f, 0));
    // Bounding boxes of sleeping bodies are then not recomputed on every step.
    world.setForceUpdateAllAabbs(false);
    world.getSolverInfo().m_numIterations = s.solverIterations;
    // Overlap up to this depth is tolerated by the solver and not pushed apart.
    world.getSolverInfo().m_linearSlop = s.contactSlop;

    // Bullet takes half extents, so this is the 200 by 1 by 200 ground of RunEngine.
    btBoxShape groundShape(btVector3(100, 0.5f, 100));
    groundShape.setMargin(0.001f);
    btCollisionObject ground;
    ground.setCollisionShape(&groundShape);
    ground.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, -0.5f, 0)));
    world.addCollisionObject(&ground, btBroadphaseProxy::StaticFilter,
                             btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);

    // One shape serves all the cubes. It is declared before them, so it outlives the bodies that
    // point to it.
    btBoxShape cubeShape(btVector3(kHalf, kHalf, kHalf));
    cubeShape.setMargin(0.001f);
    std::vector<std::unique_ptr<btRigidBody>> cubes;
    for (int i = 0; i < kCubes; ++i) {
        Vec3 c = CubeCentre(i);
        // Mass 0 and no motion state: the body takes its start from m_startWorldTransform, set on
        // the next line.
        btRigidBody::btRigidBodyConstructionInfo info(0, nullptr, &cubeShape);
        info.m_startWorldTransform.setOrigin(btVector3(c.x, c.y, c.z));
        info.m_friction = 1.f;
        info.m_restitution = 0.f;
        info.m_linearDamping = kDamping;
        info.m_angularDamping = kDamping;
        info.m_linearSleepingThreshold = s.sleepLinear;
        info.m_angularSleepingThreshold = s.sleepAngular;
        auto body = std::make_unique<btRigidBody>(info);
        // Bullet marks a massless body static; a kinematic one is kinematic only, as the engine makes it.
        body->setCollisionFlags((body->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                                btCollisionObject::CF_KINEMATIC_OBJECT);
        body->setUserIndex(i);
        // Added once the flags are set, because addRigidBody picks the collision filter from them.
        // Kinematic cubes join the static group, which is not paired with itself, so standing
        // cubes make no contacts with each other or the ground. The world holds a plain pointer;
        // cubes owns the body.
        world.addRigidBody(body.get());
        cubes.push_back(std::move(body));
    }
    // The trigger sees cubes only: it is not in the world, and asks it for exact overlaps each step.
    btBoxShape triggerShape(btVector3(0.5f, 0.5f, 0.5f));
    triggerShape.setMargin(0.001f);
    btCollisionObject trigger;
    trigger.setCollisionShape(&triggerShape);
    trigger.setWorldTransform(btTransform(btQuaternion::getIdentity(), btVector3(0, 0.5f, -2.25f)));

    // inside holds the overlaps of the step before, now those of the current step, and seen every
    // cube that ever entered.
    std::set<const btCollisionObject*> inside, now, seen;
    float accumulator = 0.f;
    int step = 0;
    for (int f = 0; f < kFrames; ++f) {
        double c0 = CpuMs();
        auto t0 = Clock::now();
        accumulator += kFrameTime;
        int steps = 0;
        // The small allowance keeps rounding in the sum from putting off a step that is due. It
        // can leave the accumulator a hair below zero, which the next frame makes up.
        while (accumulator + 1e-5f >= Scene::kFixedStep && steps < Scene::kMaxFixedStepsPerFrame) {
            ++step;
            if (step == 1) out.firstStepFrame = f;
            float scale = TriggerScale(step);
            // setLocalScaling replaces the earlier scale, so the box is always measured from its
            // unit size and the growth does not compound.
            triggerShape.setLocalScaling(btVector3(scale, scale, scale));
            if (step == kReleaseStep && variant != Variant::Idle) {
                for (int i = 0; i < kLoose; ++i) {
                    btRigidBody& body = *cubes[size_t(i)];
                    // Taken out and put back because the filter group is chosen on adding. Left in
                    // place, a released cube would stay in the static group and fall through the
                    // ground.
                    world.removeRigidBody(&body);
                    btVector3 inertia;
                    // For a cube of side 0.5 and mass 1 this is (0.25 + 0.25) / 12, about 0.042 on
                    // each axis.
                    cubeShape.calculateLocalInertia(1.f, inertia);
                    body.setCollisionFlags(body.getCollisionFlags() &
                                           ~btCollisionObject::CF_KINEMATIC_OBJECT);
                    body.setMassProps(1.f, inertia);
                    // Brings the world-space inertia in line with the new mass. Until then it is
                    // still that of a massless body, which contacts cannot turn.
                    body.updateInertiaTensor();
                    // Put back only after flags and mass are set, since addRigidBody applies
                    // gravity according to them.
                    world.addRigidBody(&body);
                    // A body that stood still through the earlier steps may have been put to
                    // sleep, and a sleeping one would not start to fall.
                    body.forceActivationState(ACTIVE_TAG);
                    if (variant == Variant::CollapseThrown) {
                        Vec3 v = Throw(i);
                        body.setLinearVelocity(btVector3(v.x, v.y, v.z));
                    }
                }
            }
            // With 0 substeps Bullet advances once by exactly the time given and keeps no
            // accumulator of its own beside the one here.
            world.stepSimulation(Scene::kFixedStep, 0, Scene::kFixedStep);
            now.clear();
            ExactOverlaps probe;
            probe.out = &now;
            probe.self = &trigger;
            // Runs after the step, so it sees where the cubes ended up. It asks the dispatcher for
            // closest-point algorithms, which is why the box-box one is registered for them above.
            world.contactTest(&trigger, probe);
            // The trigger dips below y = 0 from the first step (0.5 - 0.51 = -0.01), so the ground
            // would otherwise count as an entry.
            now.erase(&ground);
            // Entries and exits are the differences between two steps. If inside is {A, B} and now
            // is {B, C}, C enters and A exits.
            for (const btCollisionObject* o : now)
                if (!inside.count(o)) {
                    ++out.enters;
                    seen.insert(o);
                }
            for (const btCollisionObject* o : inside) out.exits += !now.count(o);
            // This step's overlaps become the ones to compare with next; the old set is cleared
            // before it is filled again.
            inside.swap(now);
            accumulator -= Scene::kFixedStep;
            ++steps;
        }
        // When the step cap ends the loop with time still owed, the backlog is dropped and not
        // carried into later frames.
        if (accumulator >= Scene::kFixedStep) accumulator = 0.f;
        out.frameMs.push_back(std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
        out.frameCpuMs.push_back(CpuMs() - c0);
    }
    for (int i = 0; i < kCubes; ++i) {
        bool low = cubes[size_t(i)]->getWorldTransform().getOrigin().y() < 2.f;
        out.below += low;
        out.belowLoose += low && i < kLoose;
    }
    out.distinct = int(seen.size());
    for (auto& c : cubes) out.awakeAtEnd += !c->isStaticOrKinematicObject() && c->isActive();
    // The bodies are declared after the world and so are destroyed before it. They have to leave
    // it first, or it would be left with dangling pointers.
    for (auto& c : cubes) world.removeRigidBody(c.get());
    world.removeCollisionObject(&ground);
    return out;
}

// ---- figures -------------------------------------------------------------------------------------------

struct Figures {
    // Milliseconds over one run's frames. maxAfterFirst skips the frame that ran the first fixed
    // step, so start-up work does not hide later peaks.
    double median = 0, p95 = 0, max = 0, maxAfterFirst = 0, total = 0, cpuMedian = 0;
};

// Needs at least one frame. With 600, median averages sorted entries 299 and 300, cpuMedian takes
// entry 300, and p95 takes entry 569 (0.95 * 600 = 570, less one), leaving 30 frames above it.
Figures Measure(const Outcome& o) {
    Figures f;
    std::vector<double> cpu = o.frameCpuMs;
    std::nth_element(cpu.begin(), cpu.begin() + long(cpu.size() / 2), cpu.end());
    f.cpuMedian = cpu[cpu.size() / 2];
    std::vector<double> sorted = o.frameMs;
    std::sort(sorted.begin(), sorted.end());
    size_t n = sorted.size();
    f.median = n % 2 ? sorted[n / 2] : 0.5 * (sorted[n / 2 - 1] + sorted[n / 2]);
    f.p95 = sorted[size_t(std::ceil(0.95 * double(n))) - 1];  // nearest rank
    f.max = sorted.back();
    for (size_t i = 0; i < n; ++i) {
        f.total += o.frameMs[i];
        // Reads the unsorted times, because firstStepFrame is a position in frame order.
        if (int(i) != o.firstStepFrame) f.maxAfterFirst = std::max(f.maxAfterFirst, o.frameMs[i]);
    }
    return f;
}

// Takes a copy so that sorting leaves the caller's order alone. An even count gives the upper
// middle, so {1, 2, 3, 4} yields 3. The vector must not be empty.
double MedianOf(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// Five interleaved runs of each; the figures are medians over the runs, and the paired ratio the median
// of each run's own ratio (a shared machine's slow spells hit both sides of a pair alike).
void RunScenario(benchmark::State& state, Variant variant, Settings settings = {}) {
    // Overrides the scenario's own settings for both sides. Fields the text does not reach keep
    // their values, so "5,0.2" changes only the iterations and the linear threshold.
    if (const char* v = std::getenv("WY_RUBBLE_SETTINGS"))  // iterations,linear,angular,slop
        std::sscanf(v, "%d,%f,%f,%f", &settings.solverIterations, &settings.sleepLinear,
                    &settings.sleepAngular, &settings.contactSlop);
    constexpr int kRuns = 5;
    for (auto _ : state) {
        std::vector<Figures> ours, bare;
        Outcome lastOurs, lastBare;
        // WY_RUBBLE_ONLY=engine or =bullet runs one side alone, for a profiler.
        const char* only = std::getenv("WY_RUBBLE_ONLY");
        // Any other value of the variable, like leaving it unset, runs both sides.
        bool runOurs = !only || std::string(only) != "bullet",
             runBare = !only || std::string(only) != "engine";
        for (int r = 0; r < kRuns; ++r) {
            if (runOurs) {
                lastOurs = RunEngine(variant, settings);
                ours.push_back(Measure(lastOurs));
            }
            if (runBare) {
                lastBare = RunBare(variant, settings);
                bare.push_back(Measure(lastBare));
            }
        }
        // A side that did not run borrows the other's figures, so MedianOf never gets an empty
        // vector and the ratios come out as 1. Its cube and trigger counts still come from an
        // empty Outcome and read 0.
        if (ours.empty()) ours = bare;
        if (bare.empty()) bare = ours;
        auto med = [](const std::vector<Figures>& runs, double Figures::*field) {
            std::vector<double> v;
            for (const Figures& f : runs) v.push_back(f.*field);
            return MedianOf(v);
        };
        // Timings are medians over the runs, while the cube and trigger counts come from the last
        // run alone.
        auto report = [&](const char* prefix, const std::vector<Figures>& runs, const Outcome& o) {
            std::string p(prefix);
            state.counters[p + "Median"] = med(runs, &Figures::median);
            state.counters[p + "P95"] = med(runs, &Figures::p95);
            state.counters[p + "Max"] = med(runs, &Figures::max);
            state.counters[p + "MaxLater"] = med(runs, &Figures::maxAfterFirst);
            state.counters[p + "Total"] = med(runs, &Figures::total);
            state.counters[p + "CpuMedian"] = med(runs, &Figures::cpuMedian);
            state.counters[p + "Below2"] = o.below;
            state.counters[p + "Below2Loose"] = o.belowLoose;
            state.counters[p + "Enters"] = o.enters;
            state.counters[p + "Distinct"] = o.distinct;
            state.counters[p + "Exits"] = o.exits;
            state.counters[p + "AwakeAtEnd"] = o.awakeAtEnd;
        };
        const auto& ph = lastOurs.phases;
        state.counters["oursSyncMs"] = ph.syncMs;
        state.counters["oursSimMs"] = ph.simulateMs;
        state.counters["oursWriteMs"] = ph.writeBackMs;
        state.counters["oursPairsMs"] = ph.contactsMs;
        state.counters["oursDeliverMs"] = ph.deliverMs;
        state.counters["oursPairTests"] = ph.pairTests;
        // In these sums awakeBodies holds what Driver added up from bulletStartPass, not a number
        // of bodies.
        state.counters["oursStartPasses"] = ph.awakeBodies;
        state.counters["oursFirstStepMs"] = lastOurs.firstStepMs;
        state.counters["oursFirstSyncMs"] = lastOurs.firstStep.syncMs;
        state.counters["oursFirstPairsMs"] = lastOurs.firstStep.contactsMs;
        state.counters["oursFirstPairTests"] = lastOurs.firstStep.pairTests;
        const auto& rs = lastOurs.releaseStep;
        state.counters["oursReleaseMs"] = lastOurs.releaseMs;
        state.counters["oursReleaseStepMs"] =
            rs.syncMs + rs.simulateMs + rs.writeBackMs + rs.contactsMs + rs.deliverMs;
        state.counters["oursReleaseSimMs"] = rs.simulateMs;
        report("ours", ours, lastOurs);
        report("bare", bare, lastBare);
        // Below 1 means the engine took less time than bare Bullet.
        state.counters["ratioMedian"] = med(ours, &Figures::median) / med(bare, &Figures::median);
        state.counters["ratioP95"] = med(ours, &Figures::p95) / med(bare, &Figures::p95);
        state.counters["ratioCpuMedian"] = med(ours, &Figures::cpuMedian) / med(bare, &Figures::cpuMedian);
        std::vector<double> paired;
        for (size_t r = 0; r < ours.size() && r < bare.size(); ++r)
            paired.push_back(ours[r].median / bare[r].median);
        // This can differ from ratioMedian. With runs of 2, 6, 2 against 1, 3, 2 the medians give
        // 2 / 2 = 1, but the pairs give 2, 2, 1 and so 2.
        state.counters["ratioMedianPaired"] = MedianOf(paired);
    }
}

void BM_Rubble_Collapse(benchmark::State& state) {
    RunScenario(state, Variant::Collapse);
}
void BM_Rubble_CollapseThrown(benchmark::State& state) {
    RunScenario(state, Variant::CollapseThrown);
}
void BM_Rubble_Idle(benchmark::State& state) {
    RunScenario(state, Variant::Idle);
}
// Settings chosen for a rubble heap: half the solver iterations, and a cube slower than 0.2 m/s (or
// rad/s) may fall asleep; the heaps come out as with the defaults (within a cube or two of 2,000).
constexpr Settings kForRubble{5, 0.2f, 0.2f, 0.005f};
void BM_Rubble_CollapseForRubble(benchmark::State& state) {
    RunScenario(state, Variant::Collapse, kForRubble);
}
void BM_Rubble_CollapseThrownForRubble(benchmark::State& state) {
    RunScenario(state, Variant::CollapseThrown, kForRubble);
}
// One iteration already covers five full runs of each side, and a further one would only overwrite
// the counters. The library's own time includes building both scenes; the comparison is in the
// counters.
BENCHMARK(BM_Rubble_Collapse)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rubble_CollapseThrown)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rubble_Idle)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rubble_CollapseForRubble)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Rubble_CollapseThrownForRubble)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
