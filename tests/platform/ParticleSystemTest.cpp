/*
 * Plays a ParticleSystem inside a real Scene and checks its particle counts, clock and play states
 * after a known number of frames. The fixture turns off automatic play and rate emission, so each
 * test switches on just the source it measures and steps the scene through Run. Expected counts
 * follow from rate, lifetime and elapsed time, which is why frame length and random seed are
 * fixed.
 */
#include <gtest/gtest.h>

#include "platform/core/Random.h"
#include "platform/render/ParticleSystem.h"
#include "platform/scene/Scene.h"

namespace wy {
namespace {

// A system that only emits what each test asks for, with particles that outlive the test.
class ParticleSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        Random::InitState(7);
        system = scene.CreateObject("Dust")->AddComponent<ParticleSystem>();
        system->playOnAwake = false;
        system->rateOverTime = 0.f;
        system->startLifetime = 100.f;
        system->duration = 10.f;
    }
    // Whole frames of 1/16 s, exact in binary, so counts land on the frames they should.
    void Run(float seconds) {
        // Adding 0.5 rounds to the nearest frame instead of truncating: Run(0.25f) gives 4 frames,
        // Run(0.0625f) gives 1.
        for (int i = 0; i < int(seconds * 16.f + 0.5f); ++i) scene.RunFrame(1.f / 16.f);
    }

    Scene scene;
    ParticleSystem* system = nullptr;
};

TEST_F(ParticleSystemTest, BurstsFireAtTheirTimesEachCycleAndRepeatWithTheSeed) {
    system->duration = 1.f;
    // The second burst fires twice per loop, at 0.5 and at 0.5 + 0.25 = 0.75, drawing 3 to 7
    // particles each time.
    system->bursts = {{0.f, IntRange(5)}, {0.5f, IntRange(3, 7), 2, 0.25f}};
    auto countsAfter = [&] {
        std::vector<int> counts;
        system->Play();
        // Sample i is taken at (i + 1) * 0.25 s. A burst due exactly at a sample time shows up
        // only in the next one: the burst at 0.5 is missing from sample 1 and counted in sample 2.
        for (int i = 0; i < 6; ++i) {
            Run(0.25f);
            counts.push_back(system->particleCount());
        }
        return counts;
    };
    std::vector<int> first = countsAfter();
    EXPECT_EQ(first[0], 5);             // the burst at 0
    EXPECT_EQ(first[1], 5);             // none in (0.25, 0.5)
    EXPECT_GE(first[2] - first[1], 3);  // the first cycle of the ranged burst at 0.5
    EXPECT_LE(first[2] - first[1], 7);
    EXPECT_GE(first[3] - first[2], 3);  // and its second, 0.25 later
    EXPECT_EQ(first[4] - first[3], 5);  // the loop begins again at 1.0
    EXPECT_EQ(first[5], first[4]);

    system->Stop(true, ParticleStopBehavior::StopEmittingAndClear);
    EXPECT_EQ(system->particleCount(), 0);
    // The seed is restored just before replaying, so the ranged burst draws the same sizes; the
    // clear above brings the counts back to 0.
    Random::InitState(7);
    EXPECT_EQ(countsAfter(), first);
}

TEST_F(ParticleSystemTest, EmissionRateScalesWithSimulationSpeed) {
    const struct {
        float speed;
        int afterOneSecond;
    } cases[] = {{1.f, 12}, {2.f, 24}, {0.5f, 6}, {0.f, 0}};
    for (auto c : cases) {
        // Clearing also rewinds the clock, without which the particles and time of the previous
        // speed would add to this one.
        system->Stop(true, ParticleStopBehavior::StopEmittingAndClear);
        system->rateOverTime = 12.f;
        system->simulationSpeed = c.speed;
        system->Play();
        Run(1.f);
        // Speed scales the system's own clock: at speed 2, one second of frames is 2 s of
        // simulation, so 12 * 2 = 24 particles.
        EXPECT_EQ(system->particleCount(), c.afterOneSecond) << "speed " << c.speed;
        EXPECT_FLOAT_EQ(system->time(), c.speed);
    }
}

TEST_F(ParticleSystemTest, NonLoopingSystemStopsEmittingThenEndsWithItsLastParticle) {
    system->loop = false;
    system->duration = 1.f;
    system->rateOverTime = 8.f;
    // With a lifetime of half the duration, only particles born in the last 0.5 s are alive when
    // emission ends at 1 s, and the last of them is gone 0.5 s later.
    system->startLifetime = 0.5f;
    system->Play();
    Run(1.f);
    EXPECT_FALSE(system->isEmitting());
    EXPECT_TRUE(system->isPlaying());
    int left = system->particleCount();
    EXPECT_GT(left, 0);
    Run(0.25f);
    EXPECT_TRUE(system->isPlaying());
    EXPECT_LT(system->particleCount(), left);
    Run(0.25f);
    EXPECT_EQ(system->particleCount(), 0);
    EXPECT_FALSE(system->isPlaying());
    EXPECT_TRUE(system->isStopped());

    system->Play();  // a finished system plays again from the start
    Run(0.5f);
    EXPECT_TRUE(system->isEmitting());
    // 8 per second over 0.5 s gives 4, and none has yet reached its 0.5 s lifetime.
    EXPECT_EQ(system->particleCount(), 4);
}

TEST_F(ParticleSystemTest, StopKeepsOrClearsParticlesAndPauseFreezesThem) {
    system->rateOverTime = 16.f;
    system->startLifetime = 0.5f;
    system->Play();
    Run(0.25f);
    ASSERT_EQ(system->particleCount(), 4);

    system->Pause();
    EXPECT_TRUE(system->isPaused());
    EXPECT_FALSE(system->isPlaying());
    Vec3 position = system->particles()[0].position;
    // One second is twice the lifetime, so an unchanged count shows that pausing stops ageing as
    // well as motion.
    Run(1.f);
    EXPECT_EQ(system->particleCount(), 4);
    EXPECT_EQ(system->particles()[0].position, position);

    system->Play();  // resumes where it was
    EXPECT_TRUE(system->isPlaying());
    EXPECT_FLOAT_EQ(system->time(), 0.25f);

    system->Stop();
    EXPECT_FALSE(system->isPlaying());
    EXPECT_TRUE(system->IsAlive());
    Run(0.25f);
    EXPECT_GT(system->particleCount(), 0);  // the oldest still flying, none new
    EXPECT_LE(system->particleCount(), 4);
    // This ends 0.75 s after the stop, beyond the 0.5 s that even the newest particle can live.
    Run(0.5f);
    EXPECT_EQ(system->particleCount(), 0);
    EXPECT_FALSE(system->IsAlive());

    system->Play();
    Run(0.25f);
    system->Stop(true, ParticleStopBehavior::StopEmittingAndClear);
    EXPECT_EQ(system->particleCount(), 0);
    EXPECT_TRUE(system->isStopped());
}

TEST_F(ParticleSystemTest, ChildSystemsFollowAndMaxParticlesCaps) {
    GameObject* child = scene.CreateObject("Sparks", system->transform());
    auto* sparks = child->AddComponent<ParticleSystem>();
    sparks->playOnAwake = false;
    sparks->rateOverTime = 0.f;
    sparks->maxParticles = 3;
    sparks->bursts = {{0.f, IntRange(10)}};
    system->Play();
    EXPECT_TRUE(sparks->isPlaying());
    Run(0.0625f);
    EXPECT_EQ(sparks->particleCount(), 3);
    // Passing false stops this system alone; the plain Stop() below reaches the child too.
    system->Stop(false);
    EXPECT_TRUE(sparks->isPlaying());
    system->Stop();
    EXPECT_FALSE(sparks->isPlaying());
}

TEST_F(ParticleSystemTest, GravityAndSimulationSpace) {
    // No start speed and a box of zero size put the particle exactly at the emitter at rest, so
    // gravity alone accounts for its motion.
    system->startSpeed = 0.f;
    system->gravityModifier = 1.f;
    system->shape = ParticleShape::Box;
    system->shapeBox = Vec3(0.f);
    system->transform()->SetPosition({0, 10, 0});
    for (ParticleSpace space : {ParticleSpace::World, ParticleSpace::Local}) {
        system->Clear();
        system->simulationSpace = space;
        system->Emit(1);
        Run(1.f);
        // The emitter moves only after the fall, and simulationToWorld() is read after that move,
        // so the two spaces differ by exactly these 5 units in x.
        system->transform()->SetPosition({5, 10, 0});
        Vec3 world = Vec3(system->simulationToWorld() * Vec4(system->particles()[0].position, 1.f));
        EXPECT_NEAR(system->particles()[0].velocity.y, -ParticleSystem::kGravity, 1e-3f);
        // World particles stay where they fell; local ones move with the emitter.
        EXPECT_NEAR(world.x, space == ParticleSpace::World ? 0.f : 5.f, 1e-4f);
        EXPECT_LT(world.y, 10.f - 4.f);
        system->transform()->SetPosition({0, 10, 0});
    }
}

}  // namespace
}  // namespace wy
