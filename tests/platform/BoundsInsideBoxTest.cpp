#include <gtest/gtest.h>

#include <random>

#include <btBulletCollisionCommon.h>

#include "platform/physics/PhysicsInternal.h"

using namespace wy::physics;

// Bounds said to lie inside a box must overlap it by the exact test too (the event pass takes that
// answer in its place), and plainly inside or plainly across must come out as such, turned or not.
TEST(BoundsInsideBoxTest, InsideOnlyWhereTheExactTestOverlapsToo) {
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher(&config);
    btDbvtBroadphase broadphase;
    btCollisionWorld world(&dispatcher, &broadphase, &config);
    const btVector3 half(3.f, 1.5f, 2.f);
    btBoxShape zoneShape(half);
    zoneShape.setMargin(kBoxMargin);
    btCollisionObject zone;
    zone.setCollisionShape(&zoneShape);
    btBoxShape cubeShape(btVector3(0.25f, 0.25f, 0.25f));
    cubeShape.setMargin(kBoxMargin);
    btCollisionObject cube;
    cube.setCollisionShape(&cubeShape);

    std::mt19937 random(11);
    std::uniform_real_distribution<float> unit(-1.f, 1.f);
    int inside = 0;
    for (int n = 0; n < 2000; ++n) {
        btQuaternion turn(btVector3(unit(random), unit(random), unit(random) + 2.f).normalized(),
                          3.f * unit(random));
        if (n % 4 == 0) turn = btQuaternion::getIdentity();
        btTransform pose(turn, btVector3(unit(random), unit(random), unit(random)) * 5.f);
        zone.setWorldTransform(pose);
        btTransform at(btQuaternion(unit(random), unit(random), unit(random), 1.f).normalized(),
                       pose * (btVector3(unit(random), unit(random), unit(random)) * half * 1.2f));
        cube.setWorldTransform(at);
        btVector3 min, max;
        cubeShape.getAabb(at, min, max);
        if (!BoundsInsideBox(pose, half, min, max)) continue;
        ++inside;
        PairProbe probe(&zone, nullptr);
        ExactPairTest(world, zone, cube, probe);
        EXPECT_TRUE(probe.overlap) << "case " << n;
    }
    EXPECT_GT(inside, 100);  // the draw puts many cubes well inside

    const btTransform turned(btQuaternion(btVector3(0, 1, 0), SIMD_HALF_PI), btVector3(10, 0, 0));
    const btTransform tilted(btQuaternion(btVector3(0, 0, 1), SIMD_PI / 3));  // 60 degrees about z
    const btVector3 nearEnd = tilted * btVector3(2.6f, 0, 0);                 // 0.4 in from the +x face
    const btVector3 mirrored = tilted.inverse() * btVector3(2.6f, 0, 0);      // 2.25 out along local y
    const btVector3 small(0.1f, 0.1f, 0.1f);
    struct Case {
        btTransform pose;
        btVector3 min, max;
        bool inside;
    };
    const Case cases[] = {
        {btTransform::getIdentity(), {-1, -1, -1}, {1, 1, 1}, true},
        {btTransform::getIdentity(), {2.5f, -1, -1}, {3.5f, 1, 1}, false},  // across the +x face
        {btTransform::getIdentity(), {-1, -1, -1}, {1, 1.5f, 1}, false},    // flush with the top
        {turned, {9, -1, -2.5f}, {11, 1, 2.5f}, true},                      // long side along z now
        {turned, {7.5f, -1, -1}, {12.5f, 1, 1}, false},                     // only 2 deep along x
        {tilted, nearEnd - small, nearEnd + small, true},
        {tilted, mirrored - small, mirrored + small, false},  // inside only if turned the wrong way
    };
    for (const Case& c : cases) EXPECT_EQ(BoundsInsideBox(c.pose, half, c.min, c.max), c.inside);
}
