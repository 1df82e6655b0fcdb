/*
 * Exercises navigation from baking to walking. NavLevel places walkable and obstacle boxes, a
 * surface bakes them into a tiled mesh, the registry answers position and path queries over the
 * enabled surfaces, and agents plan and move on the result. A bake takes in the boxes as they are
 * at that moment, so later changes to them are followed by a full build or an update of a tile or
 * area. Frames run at a fixed step, which lets the tests turn seconds into frames and repeat a
 * walk exactly.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/nav/NavBuildContext.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavMeshRegistry.h"
#include "platform/nav/NavMeshSource.h"
#include "platform/nav/NavMeshSurface.h"
#include "platform/scene/Scene.h"

using namespace wy;

namespace {

constexpr float kDt = 1.f / 60;

// Horizontal length. Height is left out because a point on the mesh may lie slightly above or
// below the ground.
float Flat(const Vec3& v) {
    return std::sqrt(v.x * v.x + v.z * v.z);
}

// A level object holding a surface, with boxes and agents made under it in code.
struct NavLevel {
    Scene scene;
    GameObject* level = nullptr;
    NavMeshSurface* surface = nullptr;

    explicit NavLevel(const char* name = "Level", bool withSurface = true) {
        level = scene.CreateObject(name);
        if (withSurface) {
            surface = level->AddComponent<NavMeshSurface>();
            // Turned off so that a frame does not bake by itself; the tests place their boxes
            // first and then call BuildNavMesh.
            surface->buildOnStart = false;
        }
    }
    GameObject* Box(const char* name, NavSourceKind kind, const Vec3& center, const Vec3& size,
                    float yaw = 0.f, GameObject* parent = nullptr) {
        // Without a parent the box goes under the level object, the tree its surface collects from
        // by default. Another parent keeps the box out of that tree. `size` is the full edge
        // length, and `yaw` is in degrees.
        GameObject* o = scene.CreateObject(name, (parent ? parent : level)->transform());
        o->transform()->SetPositionAndRotation(center, math::Euler({0.f, yaw, 0.f}));
        auto* source = o->AddComponent<NavMeshSource>();
        source->kind = kind;
        source->size = size;
        return o;
    }
    // Flat ground whose top is at y = 0.
    GameObject* Ground(float width, float depth, GameObject* parent = nullptr) {
        return Box("Ground", NavSourceKind::Walkable, {0.f, -0.5f, 0.f}, {width, 1.f, depth}, 0.f, parent);
    }
    NavMeshAgent* Agent(const Vec3& at, const char* name = "Agent") {
        // The agent is a root object, so deactivating a level object does not deactivate the agent
        // with it.
        GameObject* o = scene.CreateObject(name);
        o->transform()->SetPosition(at);
        return o->AddComponent<NavMeshAgent>();
    }
    NavMeshRegistry& registry() { return scene.Service<NavMeshRegistry>(); }
    // Runs frames until `done` or the time is up; false when time ran out.
    bool RunUntil(const std::function<bool()>& done, float seconds) {
        // `done` is asked after each frame, so at least one frame runs for a positive time. A
        // predicate that returns false simply lets the time pass: 0.5 seconds is about 30 frames.
        for (float t = 0.f; t < seconds; t += kDt) {
            scene.RunFrame(kDt);
            if (done()) return true;
        }
        return false;
    }
};

// How far the point is outside the box's footprint (negative inside), in the box's own axes.
float OutsideFootprint(GameObject* box, const Vec3& worldPoint) {
    // Going into the box's own space undoes its yaw. The box is sized through its source and not
    // by scale, so local distances are still world distances.
    Vec3 local = box->transform()->InverseTransformPoint(worldPoint);
    Vec3 half = box->GetComponent<NavMeshSource>()->size * 0.5f;
    float dx = std::abs(local.x) - half.x;
    float dz = std::abs(local.z) - half.z;
    // Past two sides at once the nearest point is a corner: dx = 0.3 and dz = 0.4 give 0.5.
    // Otherwise the larger value is the distance to the nearest side, and it is negative when the
    // point is inside.
    if (dx > 0.f && dz > 0.f) return std::sqrt(dx * dx + dz * dz);
    return std::max(dx, dz);
}

// Whether the point lies on an enabled mesh, directly over it.
bool OnMesh(NavLevel& w, const Vec3& p) {
    NavMeshHit hit;
    // The search box is 0.05 sideways and 0.3 up and down. A point just beyond an edge could still
    // find the mesh, so the hit must also lie within a millimetre horizontally, and the height
    // within 0.05.
    return w.registry().SamplePosition(p, {0.05f, 0.3f, 0.05f}, hit) && Flat(hit.position - p) < 1e-3f &&
           std::abs(hit.position.y - p.y) < 0.05f;
}

// One way of pushing an agent at a wall: `offset` goes to Move `repeats` times. The wall is
// `wallLength` long on its own z axis and turned by `wallYaw` degrees.
struct Push {
    const char* name;
    float wallYaw;
    float wallLength;
    Vec3 offset;
    int repeats;
};

// Walls as buildings: straight or turned, pushed into in small steps or one long shove.
TEST(NavMeshAgentMove, SlidesAlongAnObstacleAndNeverEntersIt) {
    const Push pushes[] = {
        {"small steps straight in", 0.f, 10.f, {0.1f, 0.f, 0.f}, 80},
        {"small steps at a slant", 0.f, 10.f, {0.1f, 0.f, 0.05f}, 80},
        // A single moveAlongSurface this long would search round the wall's end and come out beyond it.
        {"one long shove", 0.f, 10.f, {10.f, 0.f, 3.f}, 1},
        {"turned wall, small steps", 30.f, 10.f, {0.1f, 0.f, 0.f}, 80},
        {"turned wall, long shove", -30.f, 18.f, {12.f, 0.f, -2.f}, 1},
    };
    for (const Push& push : pushes) {
        SCOPED_TRACE(push.name);
        NavLevel w;
        w.Ground(20.f, 20.f);
        GameObject* wall = w.Box("Wall", NavSourceKind::Obstacle, {2.5f, 1.5f, 0.f},
                                 {1.f, 3.f, push.wallLength}, push.wallYaw);
        ASSERT_TRUE(w.surface->BuildNavMesh());
        NavMeshAgent* agent = w.Agent({-1.f, 0.f, 0.f});
        // No frame has run since the agent was made; it must find the mesh under it without one.
        ASSERT_TRUE(agent->isOnNavMesh());

        float nearest = 1e9f;
        // The unturned wall has its near face at x = 2, three units from the start. The small
        // steps add up to 80 * 0.1 = 8 units, so they go on pushing long after contact. Move works
        // at once, so the position can be read after each call without a frame.
        for (int i = 0; i < push.repeats; ++i) {
            ASSERT_TRUE(agent->Move(push.offset));
            Vec3 p = agent->transform()->position();
            nearest = std::min(nearest, OutsideFootprint(wall, p));
            EXPECT_TRUE(OnMesh(w, p)) << "step " << i;
        }
        Vec3 end = agent->transform()->position();
        // Kept about an agent radius clear of the wall, yet it did reach the wall.
        EXPECT_GT(nearest, 0.25f);
        EXPECT_LT(OutsideFootprint(wall, end), 0.8f);
        // In the wall's own axes the agent starts on the negative x side, so a positive x would
        // mean it had passed through or gone round.
        Vec3 local = wall->transform()->InverseTransformPoint(end);
        EXPECT_LT(local.x, 0.f) << "came out on the far side";
        // Sideways it slid: a slanted push leaves the agent further along the wall than it started.
        Vec3 along = wall->transform()->TransformDirection({0.f, 0.f, 1.f});
        float slid = glm::dot(end - Vec3(-1.f, 0.f, 0.f), along);
        float pushedAlong = glm::dot(push.offset * float(push.repeats), along);
        // Just the direction of the slide is compared. The slanted steps push 80 * 0.05 = 4 units
        // along the wall, while a push straight in gives 0 and has no side to expect, so it is
        // skipped.
        if (std::abs(pushedAlong) > 1.f) {
            EXPECT_GT(slid * pushedAlong, 0.f) << "slid " << slid;
        }
    }
}

TEST(NavMeshAgentMove, NeverLeavesTheMeshHoweverItIsPushed) {
    NavLevel w;
    w.Ground(10.f, 10.f);
    // A raised deck too high to climb onto, and a block in the middle.
    w.Box("Deck", NavSourceKind::Walkable, {3.f, 0.5f, 3.f}, {3.f, 1.f, 3.f});
    GameObject* block = w.Box("Block", NavSourceKind::Obstacle, {-2.f, 1.f, -2.f}, {2.f, 2.f, 2.f}, 20.f);
    ASSERT_TRUE(w.surface->BuildNavMesh());
    NavMeshAgent* agent = w.Agent({0.f, 0.6f, 0.f});  // dropped a little above the ground
    ASSERT_TRUE(agent->isOnNavMesh());

    // The fixed seed makes a failure come back at the same move number.
    Random::InitState(7);
    for (int i = 0; i < 600; ++i) {
        Vec2 dir = Random::insideUnitCircle();
        // Every tenth push is scaled by 5 to 30, which can exceed the whole 10-unit ground; the
        // others are ordinary small steps.
        float length = i % 10 == 0 ? Random::Range(5.f, 30.f) : Random::Range(0.f, 0.6f);
        // The vertical part tries to lift the agent onto the deck, whose top is at y = 1, or press
        // it through the ground. Neither may change the height it walks at.
        ASSERT_TRUE(agent->Move(Vec3(dir.x, Random::Range(-3.f, 3.f), dir.y) * length));
        Vec3 p = agent->transform()->position();
        ASSERT_TRUE(OnMesh(w, p)) << "move " << i << " left the mesh at " << p.x << ", " << p.y << ", "
                                  << p.z;
        ASSERT_NEAR(p.y, 0.f, 0.05f) << "move " << i << " climbed the deck or left the ground";
        // The ground ends 5 units from the centre, and the mesh stops about an agent radius before
        // that.
        ASSERT_LT(std::max(std::abs(p.x), std::abs(p.z)), 5.f - 0.3f) << "move " << i;
        ASSERT_GT(OutsideFootprint(block, p), 0.25f) << "move " << i;
    }
}

struct Opening {
    const char* name;
    // Takes the gate out of the level and rebuilds the mesh there; returns whether the rebuild
    // succeeded.
    std::function<bool(NavLevel&, GameObject* gate)> open;
};

TEST(NavMeshSurfaceRebuild, RemovingAnObstacleOpensTheWay) {
    const Opening openings[] = {
        {"gate deactivated, its tile rebuilt",
         [](NavLevel& w, GameObject* gate) {
             gate->SetActive(false);
             return w.surface->RebuildTile(gate->transform()->position());
         }},
        {"gate destroyed, its area updated",
         [](NavLevel& w, GameObject* gate) {
             // The position is copied first, because the gate must not be touched once it is
             // destroyed.
             Vec3 at = gate->transform()->position();
             w.scene.Destroy(gate);
             // A frame carries out the destruction, so that the update no longer finds the gate
             // among the sources.
             w.scene.RunFrame(kDt);
             return w.surface->UpdateArea(NavBounds::FromCenterSize(at, {2.f, 4.f, 4.f}));
         }},
    };
    for (const Opening& opening : openings) {
        SCOPED_TRACE(opening.name);
        NavLevel w;
        w.Ground(40.f, 40.f);
        // A wall right across the level with a gap that a gate fills; several tiles wide.
        w.Box("WallSouth", NavSourceKind::Obstacle, {0.f, 1.5f, -11.f}, {1.f, 3.f, 18.f});
        w.Box("WallNorth", NavSourceKind::Obstacle, {0.f, 1.5f, 11.f}, {1.f, 3.f, 18.f});
        // The walls cover z from -20 to -2 and from 2 to 20. At 4.2 long the gate overlaps each by
        // 0.1, so no crack is left to path through.
        GameObject* gate = w.Box("Gate", NavSourceKind::Obstacle, {0.f, 1.5f, 0.f}, {1.f, 3.f, 4.2f});
        // Must be set before the build. With small tiles the level is split up, and a local
        // rebuild replaces just part of the mesh.
        w.surface->tileSize = 32;
        ASSERT_TRUE(w.surface->BuildNavMesh());
        ASSERT_GT(w.surface->tileCount(), 4);
        const Vec3 goal(8.f, 0.f, 0.f);

        std::vector<Vec3> corners;
        // A blocked goal is not an error: the result is Partial, and the agent below still accepts
        // the destination.
        EXPECT_EQ(w.registry().CalculatePath({-8.f, 0.f, 0.f}, goal, corners), NavPathStatus::Partial);
        NavMeshAgent* agent = w.Agent({-8.f, 0.f, 0.f});
        agent->speed = 6.f;
        ASSERT_TRUE(agent->SetDestination(goal));
        EXPECT_EQ(agent->pathStatus(), NavPathStatus::Partial);
        // At a speed of 6, four seconds would be ample for the 8 units to the wall, so an open gap
        // would show as an x above 0.
        w.RunUntil([] { return false; }, 4.f);
        EXPECT_LT(agent->transform()->position().x, 0.f) << "got through the closed gate";

        uint32_t before = w.surface->version();
        ASSERT_TRUE(opening.open(w, gate));
        EXPECT_NE(w.surface->version(), before);
        EXPECT_EQ(w.registry().CalculatePath({-8.f, 0.f, 0.f}, goal, corners), NavPathStatus::Complete);
        ASSERT_FALSE(corners.empty());
        EXPECT_LT(Flat(corners.back() - goal), 0.01f);

        // Ordered again, because the agent may have finished its partial path already.
        ASSERT_TRUE(agent->SetDestination(goal));
        EXPECT_EQ(agent->pathStatus(), NavPathStatus::Complete);
        // The path is dropped on arrival, so hasPath turning false serves as the arrival signal
        // here and in the tests below.
        EXPECT_TRUE(w.RunUntil([&] { return !agent->hasPath(); }, 10.f));
        EXPECT_LT(Flat(agent->transform()->position() - goal), 0.05f);
    }
}

// An agent still on its way plans again by itself when the mesh under it changes.
TEST(NavMeshSurfaceRebuild, AnAgentOnItsWayTakesTheNewOpening) {
    NavLevel w;
    w.Ground(30.f, 30.f);
    w.Box("WallSouth", NavSourceKind::Obstacle, {0.f, 1.5f, -9.f}, {1.f, 3.f, 14.f});
    w.Box("WallNorth", NavSourceKind::Obstacle, {0.f, 1.5f, 9.f}, {1.f, 3.f, 14.f});
    GameObject* gate = w.Box("Gate", NavSourceKind::Obstacle, {0.f, 1.5f, 0.f}, {1.f, 3.f, 4.2f});
    // Small tiles, so the agent's own tile is not among those rebuilt.
    w.surface->tileSize = 32;
    ASSERT_TRUE(w.surface->BuildNavMesh());
    NavMeshAgent* agent = w.Agent({-10.f, 0.f, 0.f});
    // Slow on purpose: in the one second before the gate opens it covers at most 2 of the 10 units
    // to the wall, so it is still under way.
    agent->speed = 2.f;
    ASSERT_TRUE(agent->SetDestination({10.f, 0.f, 0.f}));
    EXPECT_EQ(agent->pathStatus(), NavPathStatus::Partial);
    w.RunUntil([] { return false; }, 1.f);
    ASSERT_TRUE(agent->hasPath());

    gate->SetActive(false);
    ASSERT_TRUE(w.surface->UpdateArea(NavBounds::FromCenterSize({0.f, 1.5f, 0.f}, {1.f, 3.f, 4.2f})));
    // SetDestination is not called again, so arriving proves the agent planned anew. About 18
    // units are left, which at speed 2 take some 9 of the 15 seconds.
    EXPECT_TRUE(w.RunUntil([&] { return !agent->hasPath(); }, 15.f));
    EXPECT_EQ(agent->pathStatus(), NavPathStatus::Complete);
    EXPECT_LT(Flat(agent->transform()->position() - Vec3(10.f, 0.f, 0.f)), 0.05f);
}

struct OffMeshCase {
    const char* name;
    // When false, the level's `surface` stays null and must not be used.
    bool withSurface;
    Vec3 at;
};

TEST(NavMeshAgentOffMesh, ReportsFalseAndStaysPut) {
    const OffMeshCase cases[] = {
        {"no surface in the scene", false, {0.f, 0.f, 0.f}},
        {"far from the only mesh", true, {60.f, 0.f, 60.f}},
        {"high above the mesh", true, {0.f, 8.f, 0.f}},
    };
    for (const OffMeshCase& c : cases) {
        SCOPED_TRACE(c.name);
        NavLevel w("Level", c.withSurface);
        if (c.withSurface) {
            w.Ground(10.f, 10.f);
            ASSERT_TRUE(w.surface->BuildNavMesh());
        }
        NavMeshAgent* agent = w.Agent(c.at);
        // Starts after the build, so that the counts below are about the agent's own calls.
        LogCapture log;
        EXPECT_FALSE(agent->isOnNavMesh());
        for (int i = 0; i < 3; ++i) EXPECT_FALSE(agent->Move({1.f, 0.f, 0.f}));
        EXPECT_FALSE(agent->SetDestination({1.f, 0.f, 1.f}));
        EXPECT_FALSE(agent->Warp(c.at));
        w.RunUntil([] { return false; }, 0.5f);
        EXPECT_FALSE(agent->hasPath());
        EXPECT_EQ(agent->velocity(), Vec3(0.f));
        // Compared exactly: neither the refused calls nor the frames may shift the agent.
        EXPECT_EQ(agent->transform()->position(), c.at);
        // Said once per call kind, not once per call.
        EXPECT_EQ(log.Count("Move while off every navigation mesh"), 1);
        EXPECT_EQ(log.Count("SetDestination while off every navigation mesh"), 1);
        EXPECT_TRUE(log.Contains("NavMeshAgent \"Agent\""));
    }
}

TEST(NavMeshSurfaceEnable, QueriesUseOnlyEnabledSurfaces) {
    NavLevel w("Walled");
    w.Ground(20.f, 20.f);
    // Longer than the 20-unit ground, so it cuts this mesh in two and leaves no way round.
    w.Box("Wall", NavSourceKind::Obstacle, {0.f, 1.5f, 0.f}, {1.f, 3.f, 30.f});
    // The same ground without the wall, as a second surface on its own object.
    GameObject* openLevel = w.scene.CreateObject("Open");
    auto* open = openLevel->AddComponent<NavMeshSurface>();
    open->buildOnStart = false;
    // Parented to the second object, so this ground belongs to the open surface and the wall does
    // not.
    w.Ground(20.f, 20.f, openLevel);
    ASSERT_TRUE(w.surface->BuildNavMesh());
    ASSERT_TRUE(open->BuildNavMesh());
    // Disabling takes the surface out of the registry but keeps its baked mesh; it is enabled
    // again below without a new build.
    open->SetEnabled(false);

    const Vec3 from(-5.f, 0.f, 0.f), to(5.f, 0.f, 0.f);
    std::vector<Vec3> corners;
    EXPECT_EQ(w.registry().surfaces(), std::vector<NavMeshSurface*>{w.surface});
    EXPECT_EQ(w.registry().CalculatePath(from, to, corners), NavPathStatus::Partial);

    w.surface->SetEnabled(false);
    open->SetEnabled(true);
    EXPECT_EQ(w.registry().CalculatePath(from, to, corners), NavPathStatus::Complete);
    NavMeshAgent* agent = w.Agent(from);
    ASSERT_TRUE(agent->SetDestination(to));
    EXPECT_EQ(agent->navMeshSurface(), open);
    EXPECT_EQ(agent->pathStatus(), NavPathStatus::Complete);

    // Disabled mid-way (an object deactivated counts too): the agent halts where it is.
    w.RunUntil([] { return false; }, 0.5f);
    openLevel->SetActive(false);
    EXPECT_TRUE(w.registry().surfaces().empty());
    // Read before another frame runs, so any coasting after the mesh went away would show up in
    // the comparison below.
    Vec3 stoppedAt = agent->transform()->position();
    EXPECT_FALSE(agent->isOnNavMesh());
    EXPECT_FALSE(agent->Move({1.f, 0.f, 0.f}));
    w.RunUntil([] { return false; }, 0.5f);
    EXPECT_EQ(agent->transform()->position(), stoppedAt);
    NavMeshHit hit;
    EXPECT_FALSE(w.registry().SamplePosition(from, Vec3(2.f), hit));

    // Back on the walled surface, the agent finds the wall in its way again.
    w.surface->SetEnabled(true);
    // No frame has run since the surface came back; enabling it is enough for the agent to find
    // the mesh.
    EXPECT_TRUE(agent->isOnNavMesh());
    ASSERT_TRUE(agent->SetDestination(to));
    EXPECT_EQ(agent->navMeshSurface(), w.surface);
    EXPECT_EQ(agent->pathStatus(), NavPathStatus::Partial);
}

struct Trip {
    float speed;
    float acceleration;
    float stoppingDistance;
};

TEST(NavMeshAgentDestination, ReachesTheGoalAtItsSpeedAndStopsShort) {
    const Trip trips[] = {{3.5f, 8.f, 0.f}, {6.f, 20.f, 1.5f}, {2.f, 2.f, 0.5f}};
    for (const Trip& trip : trips) {
        SCOPED_TRACE("speed " + std::to_string(trip.speed) + " stop " +
                     std::to_string(trip.stoppingDistance));
        NavLevel w;
        w.Ground(24.f, 24.f);
        GameObject* block = w.Box("Block", NavSourceKind::Obstacle, {0.f, 2.f, 0.f}, {6.f, 4.f, 6.f});
        // Start from the surface's own Start, as a level would.
        w.surface->buildOnStart = true;
        // The surface's Start runs in this frame and bakes, which is why the boxes are placed
        // before it and the agent after.
        w.scene.RunFrame(kDt);
        ASSERT_TRUE(w.surface->hasNavMesh());

        const Vec3 start(-7.f, 0.f, -7.f), goal(7.f, 0.f, 7.f);
        NavMeshAgent* agent = w.Agent(start);
        agent->speed = trip.speed;
        agent->acceleration = trip.acceleration;
        agent->stoppingDistance = trip.stoppingDistance;
        ASSERT_TRUE(agent->SetDestination(goal));
        EXPECT_TRUE(agent->hasPath());
        EXPECT_EQ(agent->pathStatus(), NavPathStatus::Complete);
        // Read before the first step, so this is the length of the whole path. The straight line
        // is about 19.8 units and runs through the block.
        float pathLength = agent->remainingDistance();
        EXPECT_GT(pathLength, Flat(goal - start) + 0.1f) << "the path should bend round the block";

        float topSpeed = 0.f, nearest = 1e9f, travelled = 0.f;
        Vec3 heading(0.f);
        int frames = 0;
        Vec3 last = start;
        bool arrived = w.RunUntil(
            [&] {
                Vec3 p = agent->transform()->position();
                topSpeed = std::max(topSpeed, Flat(agent->velocity()));
                // The velocity is zero on arrival, so the last moving one is kept; a zero vector
                // could not be normalized for the facing check.
                if (Flat(agent->velocity()) > 0.f) heading = agent->velocity();
                nearest = std::min(nearest, OutsideFootprint(block, p));
                travelled += Flat(p - last);
                last = p;
                ++frames;
                return !agent->hasPath();
            },
            30.f);
        ASSERT_TRUE(arrived);
        Vec3 end = agent->transform()->position();
        EXPECT_NEAR(Flat(end - goal), trip.stoppingDistance, 0.05f);
        EXPECT_LE(agent->remainingDistance(), trip.stoppingDistance + 0.01f);
        EXPECT_LE(topSpeed, trip.speed + 1e-3f);
        // The agent must really get up to speed, not just stay under the limit.
        EXPECT_GT(topSpeed, trip.speed * 0.9f);
        // Catches jumps that the reported velocity would hide: at speed 2, a walk of 20 units must
        // take at least 10 seconds, or 600 frames.
        EXPECT_GE(float(frames) * kDt, travelled / trip.speed);
        EXPECT_GT(nearest, 0.25f);
        EXPECT_EQ(agent->velocity(), Vec3(0.f));
        // It faces the way it came in on.
        EXPECT_GT(glm::dot(agent->transform()->forward(), glm::normalize(Vec3(heading.x, 0.f, heading.z))),
                  0.9f);
    }
}

TEST(NavMeshAgentDestination, IsStoppedBrakesAndHoldsThePath) {
    NavLevel w;
    w.Ground(30.f, 30.f);
    ASSERT_TRUE(w.surface->BuildNavMesh());
    NavMeshAgent* agent = w.Agent({-10.f, 0.f, 0.f});
    agent->acceleration = 10.f;
    ASSERT_TRUE(agent->SetDestination({10.f, 0.f, 0.f}));
    w.RunUntil([] { return false; }, 1.f);
    agent->isStopped = true;
    // A second is given for braking, since the agent slows by its acceleration and the velocity is
    // then compared with exactly zero.
    w.RunUntil([] { return false; }, 1.f);
    EXPECT_EQ(agent->velocity(), Vec3(0.f));
    EXPECT_TRUE(agent->hasPath());
    float held = agent->transform()->position().x;
    w.RunUntil([] { return false; }, 0.5f);
    EXPECT_EQ(agent->transform()->position().x, held);
    // Clearing the flag is enough to go on, because the path was held; no new SetDestination is
    // needed.
    agent->isStopped = false;
    EXPECT_TRUE(w.RunUntil([&] { return !agent->hasPath(); }, 10.f));
    EXPECT_NEAR(agent->transform()->position().x, 10.f, 0.05f);
}

// Same sources, same mesh; same mesh and orders, same walk, to the last bit.
TEST(NavDeterminism, SameInputsGiveTheSameMeshAndPath) {
    auto run = [](std::vector<Vec3>& trail) {
        NavLevel w;
        w.Ground(40.f, 40.f);
        // Seeded inside the run, so both runs place the same eight houses even though they share
        // the random state.
        Random::InitState(99);
        for (int i = 0; i < 8; ++i)
            w.Box("House", NavSourceKind::Obstacle,
                  {Random::Range(-12.f, 12.f), 2.f, Random::Range(-12.f, 12.f)},
                  {Random::Range(2.f, 5.f), 4.f, Random::Range(2.f, 5.f)}, Random::Range(0.f, 90.f));
        EXPECT_TRUE(w.surface->BuildNavMesh());
        uint64_t hash = w.surface->meshHash();
        // Building again on the same surface must give the same hash, apart from the comparison
        // between the two runs.
        EXPECT_TRUE(w.surface->BuildNavMesh());
        EXPECT_EQ(w.surface->meshHash(), hash);
        NavMeshAgent* agent = w.Agent({-18.f, 0.f, -18.f});
        agent->SetDestination({18.f, 0.f, 18.f});
        // 1000 frames are about 16.7 seconds, for a trip of about 51 units in a straight line. The
        // last position is checked below, so the walk has to end within them.
        for (int i = 0; i < 1000; ++i) {
            w.scene.RunFrame(kDt);
            trail.push_back(agent->transform()->position());
        }
        return hash;
    };
    std::vector<Vec3> a, b;
    uint64_t hashA = run(a);
    uint64_t hashB = run(b);
    EXPECT_EQ(hashA, hashB);
    ASSERT_EQ(a.size(), b.size());
    // Exact equality, frame by frame; the message names the first frame where the walks part.
    for (size_t i = 0; i < a.size(); ++i) ASSERT_EQ(a[i], b[i]) << "frame " << i;
    EXPECT_LT(Flat(a.back() - Vec3(18.f, 0.f, 18.f)), 0.05f);
}

// A rebuild takes unchanged tiles from the last build; the mesh is the one a first build would make.
TEST(NavMeshSurfaceRebuild, UnchangedTilesAreReusedAndTheMeshIsAsIfBuiltAfresh) {
    // Used for the rebuilt level and for the fresh ones, so both have the same sources in the same
    // order and differ just in the gate's place.
    auto make = [](NavLevel& w, float gateZ) {
        w.Ground(40.f, 40.f);
        w.Box("Wall", NavSourceKind::Obstacle, {-6.f, 1.5f, 0.f}, {1.f, 3.f, 18.f});
        GameObject* gate = w.Box("Gate", NavSourceKind::Obstacle, {8.f, 1.5f, gateZ}, {3.f, 3.f, 3.f});
        w.surface->tileSize = 32;
        return gate;
    };
    // Builds in a new scene with nothing to reuse and returns the hash that a rebuilt mesh has to
    // match.
    auto fresh = [&](float gateZ) {
        NavLevel w;
        make(w, gateZ);
        EXPECT_TRUE(w.surface->BuildNavMesh());
        EXPECT_EQ(w.surface->reusedTileCount(), 0);
        return w.surface->meshHash();
    };
    NavLevel w;
    GameObject* gate = make(w, 12.f);
    ASSERT_TRUE(w.surface->BuildNavMesh());
    const int tiles = w.surface->tileCount();
    ASSERT_GT(tiles, 9);
    const uint64_t first = w.surface->meshHash();
    EXPECT_EQ(first, fresh(12.f));

    ASSERT_TRUE(w.surface->BuildNavMesh());
    EXPECT_EQ(w.surface->reusedTileCount(), tiles) << "nothing changed";
    EXPECT_EQ(w.surface->meshHash(), first);

    gate->transform()->SetPosition({8.f, 1.5f, -12.f});
    ASSERT_TRUE(w.surface->BuildNavMesh());
    EXPECT_GT(w.surface->reusedTileCount(), 0);
    // More than two tiles must have been built anew: with 25 tiles, at most 22 may be reused.
    EXPECT_LT(w.surface->reusedTileCount(), tiles - 2) << "the tiles the gate left and came to";
    EXPECT_EQ(w.surface->meshHash(), fresh(-12.f));

    // An update over unchanged ground builds nothing; over a change, the polygons a full build makes
    // (a tile put in again carries new references, so the bytes differ).
    ASSERT_TRUE(w.surface->UpdateArea(NavBounds::FromCenterSize({-6.f, 0.f, 0.f}, {2.f, 2.f, 2.f})));
    const int updated = w.surface->reusedTileCount();
    EXPECT_GT(updated, 0);
    EXPECT_EQ(w.surface->meshHash(), fresh(-12.f));
    gate->SetActive(false);
    ASSERT_TRUE(w.surface->UpdateArea(NavBounds::FromCenterSize({8.f, 1.5f, -12.f}, {3.f, 3.f, 3.f})));
    // The count covers this update alone: taking the gate away changed every tile it rebuilt.
    EXPECT_EQ(w.surface->reusedTileCount(), 0);
    NavLevel open;
    // Deactivated before the first build, so this mesh never had the gate in it.
    make(open, -12.f)->SetActive(false);
    ASSERT_TRUE(open.surface->BuildNavMesh());
    EXPECT_EQ(w.surface->polyCount(), open.surface->polyCount());
}

// A call that must fail: `setup` prepares the level, `call` is expected to return false, and
// `said` is a part of the message it must log.
struct BadBuild {
    const char* name;
    std::function<void(NavLevel&)> setup;
    std::function<bool(NavMeshSurface&)> call;
    const char* said;
};

TEST(NavMeshSurfaceErrors, FailuresAreReportedWithTheSurfaceName) {
    const BadBuild cases[] = {
        {"zero cell size",
         [](NavLevel& w) {
             w.Ground(10.f, 10.f);
             w.surface->cellSize = 0.f;
         },
         [](NavMeshSurface& s) { return s.BuildNavMesh(); }, "cellSize must be above 0"},
        {"slope of 90",
         [](NavLevel& w) {
             w.Ground(10.f, 10.f);
             w.surface->maxSlope = 90.f;
         },
         [](NavMeshSurface& s) { return s.BuildNavMesh(); }, "maxSlope"},
        {"no walkable source",
         [](NavLevel& w) { w.Box("Lonely", NavSourceKind::Obstacle, Vec3(0.f), Vec3(1.f)); },
         [](NavMeshSurface& s) { return s.BuildNavMesh(); }, "no walkable NavMeshSource"},
        {"tile rebuilt before a build", [](NavLevel& w) { w.Ground(10.f, 10.f); },
         [](NavMeshSurface& s) { return s.RebuildTile(Vec3(0.f)); }, "before any BuildNavMesh"},
        {"tile outside the grid",
         [](NavLevel& w) {
             w.Ground(10.f, 10.f);
             // Baked first so that a tile grid exists; otherwise the call would fail for the lack
             // of a build and not for its position.
             w.surface->BuildNavMesh();
         },
         [](NavMeshSurface& s) {
             return s.RebuildTile({100.f, 0.f, 0.f});
         },
         "outside the tile grid"},
        {"area outside the grid",
         [](NavLevel& w) {
             w.Ground(10.f, 10.f);
             w.surface->BuildNavMesh();
         },
         [](NavMeshSurface& s) {
             return s.UpdateArea(NavBounds::FromCenterSize({0.f, 0.f, 90.f}, Vec3(4.f)));
         },
         "outside the tile grid"},
    };
    for (const BadBuild& c : cases) {
        SCOPED_TRACE(c.name);
        NavLevel w("Yard");
        c.setup(w);
        // Begins after `setup`, so messages from a bake made there cannot satisfy the checks.
        LogCapture log;
        EXPECT_FALSE(c.call(*w.surface));
        EXPECT_TRUE(log.Contains(c.said));
        EXPECT_TRUE(log.Contains("NavMeshSurface \"Yard\""));
    }
}

// Recast's own context throws its log away; ours must pass problems on under the surface's name.
TEST(NavMeshSurfaceErrors, RecastProblemsReachTheGameLog) {
    LogCapture log;
    // The name is passed with its quotes, as it stands in front of each message below.
    NavBuildContext context("NavMeshSurface \"Yard\"");
    context.log(RC_LOG_PROGRESS, "rasterising %d triangles", 12);
    context.log(RC_LOG_WARNING, "rcBuildContours: Bad outline for region %d", 3);
    context.log(RC_LOG_ERROR, "rcBuildPolyMesh: Too many vertices %d", 70000);
    // The warning counts as an error in the game log too, while the progress line is dropped.
    EXPECT_EQ(log.Errors().size(), 2u);
    EXPECT_TRUE(log.Contains(
        "NavMeshSurface \"Yard\": navigation build warning: rcBuildContours: Bad outline for region 3"));
    EXPECT_TRUE(log.Contains(
        "NavMeshSurface \"Yard\": navigation build error: rcBuildPolyMesh: Too many vertices 70000"));
    EXPECT_FALSE(log.Contains("rasterising"));
}

}  // namespace

// A level arrives as a new root of the scene; a surface collecting from the whole scene walks onto it.
TEST(NavMeshSurfaceCollect, AllTakesGroundFromEveryActiveRoot) {
    NavLevel w;
    w.Ground(10.f, 10.f);
    GameObject* arrived = w.scene.CreateObject("ArrivedLevel");
    // This ground covers z from 20 to 30, well clear of the first one, which ends at 5. The two
    // form separate islands, so a hit at z = 25 can come from this box alone.
    w.Box("Ground", NavSourceKind::Walkable, {0.f, -0.5f, 25.f}, {10.f, 1.f, 10.f}, 0.f, arrived);
    GameObject* hidden = w.scene.CreateObject("HiddenLevel");
    w.Box("Ground", NavSourceKind::Walkable, {40.f, -0.5f, 0.f}, {10.f, 1.f, 10.f}, 0.f, hidden);
    hidden->SetActive(false);

    ASSERT_TRUE(w.surface->BuildNavMesh());
    EXPECT_FALSE(OnMesh(w, {0.f, 0.f, 25.f})) << "its own tree has no ground there";

    // The new setting takes effect with the build that follows.
    w.surface->collectObjects = NavCollectObjects::All;
    ASSERT_TRUE(w.surface->BuildNavMesh());
    EXPECT_TRUE(OnMesh(w, {0.f, 0.f, 0.f}));
    EXPECT_TRUE(OnMesh(w, {0.f, 0.f, 25.f}));
    EXPECT_FALSE(OnMesh(w, {40.f, 0.f, 0.f})) << "inactive roots give no ground";
}
