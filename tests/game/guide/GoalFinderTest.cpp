#include <gtest/gtest.h>

#include "game/base/BuildArea.h"
#include "game/core/Level.h"
#include "game/core/LevelManager.h"
#include "game/demolition/BuildingPartedCollision.h"
#include "game/guide/GoalMarker.h"
#include "game/guide/LevelBoundary.h"
#include "game/guide/SiteOutlines.h"
#include "game/items/StackControl.h"
#include "game/vehicle/BuildingSurface.h"
#include "platform/physics/BoxCollider.h"
#include "platform/scene/GameObject.h"
#include "support/TestWorld.h"

namespace game {
namespace {

// The game's own scene with its first level standing and the gate open.
struct GuideWorld {
    wy::test::TestWorld world{std::filesystem::path(WY_SOURCE_DIR) / "content"};
    GuideWorld() {
        EXPECT_TRUE(world.Load("scene"));
        world.StepSeconds(4.f);
    }
    LevelManager* manager() { return world.scene().FindObjectOfType<LevelManager>(); }
    Level* level() { return manager()->loadedLevel->GetComponent<Level>(); }
    GoalMarker* marker() { return world.scene().Find("/Guide")->GetComponent<GoalMarker>(); }
    void PlaceVehicle(wy::Vec3 at) {
        world.scene().Find("/Vehicle")->transform()->SetPosition(at);
        world.Step();
    }
};

TEST(GoalMarker, PointsAtTheNextStepOfTheLevel) {
    GuideWorld w;
    const Goal& goal = w.marker()->currentGoal();
    ASSERT_EQ(goal.kind, Goal::Kind::Building);
    EXPECT_TRUE(w.world.scene().Find("/Guide/Pin")->activeSelf());
    EXPECT_TRUE(w.world.scene().Find("/Guide/Arrow")->activeSelf());
    EXPECT_NEAR(w.world.scene().Find("/Guide/Pin")->transform()->position().x, goal.position.x, 1e-3f);

    // Bricks enough for an open site: the site comes first.
    BuildArea* site = w.level()->buildAreaList[0].get();
    site->ActivateBuildArea();
    w.world.scene().FindObjectOfType<StackControl>()->SetBrickCount(site->brickNeeded);
    w.world.Step();
    EXPECT_EQ(w.marker()->currentGoal().kind, Goal::Kind::Site);
    EXPECT_NEAR(w.marker()->currentGoal().position.z, site->transform()->position().z, 1e-3f);

    // Complete: out in the level the gate, in the base the button, with no pin over the base.
    w.manager()->_levelCompleted = true;
    w.PlaceVehicle({0.f, 0.f, 15.f});
    EXPECT_EQ(w.marker()->currentGoal().kind, Goal::Kind::Gate);
    w.PlaceVehicle({0.f, 0.f, -12.f});
    EXPECT_EQ(w.marker()->currentGoal().kind, Goal::Kind::Base);
    EXPECT_FALSE(w.world.scene().Find("/Guide/Pin")->activeSelf());
}

TEST(SiteOutlines, LockedSitesShowAFrameUntilTheyOpen) {
    GuideWorld w;
    auto* outlines = w.world.scene().Find("/Guide")->GetComponent<SiteOutlines>();
    for (auto& site : w.level()->buildAreaList) {
        wy::GameObject* frame = outlines->OutlineOf(*site);
        ASSERT_NE(frame, nullptr) << site->BUILDAREANAME;
        EXPECT_TRUE(frame->activeInHierarchy()) << site->BUILDAREANAME << " is locked at the start";
        EXPECT_TRUE(frame->transform()->IsChildOf(w.level()->transform())) << "it leaves with its level";
    }
    BuildArea* site = w.level()->buildAreaList[0].get();
    site->ActivateBuildArea();
    w.world.Step();
    EXPECT_FALSE(outlines->OutlineOf(*site)->activeSelf()) << "the site itself shows now";
}

// Driving into the level's edge and on against it: the kerb rises and glows where the vehicle pushes, and
// settles after.
TEST(LevelBoundary, TheKerbRisesWhereTheVehiclePushesAgainstTheEdge) {
    GuideWorld w;
    auto* boundary = w.world.scene().Find("/Guide")->GetComponent<LevelBoundary>();
    wy::Transform* ground = nullptr;
    for (wy::Transform* child : w.level()->transform()->children())
        if (child->gameObject()->name == "Ground") ground = child;
    ASSERT_NE(ground, nullptr);
    auto* box = ground->gameObject()->GetComponent<wy::BoxCollider>();
    const float farZ = box->center.z + box->size.z * 0.5f;
    const wy::Vec3 at = ground->TransformPoint({box->center.x + 6.f, 0.f, farZ - 6.f});
    std::vector<wy::Transform*> kerbs;
    for (wy::Transform* k : ground->Find("Boundary")->children()) kerbs.push_back(k);
    auto height = [&](wy::Vec3 near) {  // of the kerb stripe nearest a point
        wy::Transform* best = kerbs[0];
        for (wy::Transform* k : kerbs)
            if (glm::distance(k->position(), near) < glm::distance(best->position(), near)) best = k;
        return best->localScale().y;
    };
    const wy::Vec3 edgeHere = ground->TransformPoint({box->center.x + 6.f, 0.f, farZ});
    const wy::Vec3 edgeAway = ground->TransformPoint({box->center.x - 12.f, 0.f, farZ});
    const float rest = boundary->kerbHeight;

    w.PlaceVehicle(at);
    w.world.Joystick(0.f, 1.f);
    w.world.StepSeconds(2.5f);
    EXPECT_TRUE(boundary->pressed());
    EXPECT_GT(height(edgeHere), rest + boundary->liftHeight * 0.5f) << "raised where it is pushed";
    EXPECT_NEAR(height(edgeAway), rest, 1e-4f) << "and only there";

    w.world.ReleaseJoystick();
    w.world.StepSeconds(2.5f);
    EXPECT_FALSE(boundary->pressed());
    EXPECT_NEAR(height(edgeHere), rest, 1e-4f) << "settles once the push ends";
}

// The push into a building is taken out near its wall; sideways and backwards stay.
TEST(BuildingSurface, ThePushIntoTheWallStopsAtItsSurface) {
    wy::test::TestWorld world;
    wy::GameObject* root = world.scene().CreateObject("Block");
    auto* box = root->AddComponent<wy::BoxCollider>();
    box->isTrigger = true;
    box->size = {4.f, 3.f, 4.f};
    box->center = {0.f, 1.5f, 0.f};
    auto* building = root->AddComponent<BuildingPartedCollision>();
    building->boxCollider = box;
    const float reach = 2.6f;
    const struct {
        const char* name;
        wy::Vec3 vehicle;
        wy::Vec2 push, expected;
    } cases[] = {
        {"far away", {0.f, 0.f, -10.f}, {0.f, 1.f}, {0.f, 1.f}},
        {"at the wall, straight in", {0.f, 0.f, -4.5f}, {0.f, 1.f}, {0.f, 0.f}},
        {"at the wall, slanting in", {0.f, 0.f, -4.5f}, {0.6f, 0.8f}, {0.6f, 0.f}},
        {"at the wall, backing off", {0.f, 0.f, -4.5f}, {0.f, -1.f}, {0.f, -1.f}},
        {"at a side wall", {4.f, 0.f, 0.f}, {-1.f, 0.f}, {0.f, 0.f}},
        {"inside", {0.5f, 0.f, 0.f}, {-1.f, 0.f}, {0.f, 0.f}},
    };
    for (const auto& c : cases) {
        wy::Vec2 got = HoldAtSurface(*building, c.vehicle, c.push, reach);
        EXPECT_NEAR(got.x, c.expected.x, 1e-4f) << c.name;
        EXPECT_NEAR(got.y, c.expected.y, 1e-4f) << c.name;
    }
}

}  // namespace
}  // namespace game
