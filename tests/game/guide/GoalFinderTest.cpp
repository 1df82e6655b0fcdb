/*
 * Checks what guides the player: which goal is chosen next, the pin, the site frames, the kerb at
 * the level's edge and the push against a building's wall. GuideWorld loads the real scene and
 * gives access to its manager, level, stack and marker. Goal tests arrange the stack, sites and
 * pads by hand, then ask Find() for the goal that follows, or step a frame and read the marker's
 * own. Where the vehicle stands matters, since the base and the level rank the same choices
 * differently. The wall test needs only a bare world and one box.
 */
#include <gtest/gtest.h>

#include "game/base/BaseBuildArea.h"
#include "game/base/BaseController.h"
#include "game/base/BuildArea.h"
#include "game/base/DrillControl.h"
#include "game/base/DrillUpgradePoint.h"
#include "game/base/FactoryScript.h"
#include "game/base/UpgradeCenter.h"
#include "game/base/UpgradeCenterUpgradePoint.h"
#include "game/core/DemolishParcel.h"
#include "game/core/Level.h"
#include "game/core/LevelManager.h"
#include "game/demolition/BuildingPartedCollision.h"
#include "game/guide/GoalMarker.h"
#include "game/guide/GoalPlaces.h"
#include "game/guide/LevelBoundary.h"
#include "game/guide/SiteOutlines.h"
#include "game/items/StackControl.h"
#include "game/modes/TargetBuildingParted.h"
#include "game/money/BankControl.h"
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
        // The tests rely on the real content, such as object names, a first site and a drill, so a
        // scene that fails to load is reported here first.
        EXPECT_TRUE(world.Load("scene"));
        world.StepSeconds(4.f);
    }
    LevelManager* manager() { return world.scene().FindObjectOfType<LevelManager>(); }
    Level* level() { return manager()->loadedLevel->GetComponent<Level>(); }
    GoalMarker* marker() { return world.scene().Find("/Guide")->GetComponent<GoalMarker>(); }
    void PlaceVehicle(wy::Vec3 at) {
        world.scene().Find("/Vehicle")->transform()->SetPosition(at);
        // One frame lets the manager and the marker take in the new place. Around z = 15 the
        // vehicle is out in the level, and at z = -12 it is inside the base.
        world.Step();
    }
    StackControl* stack() { return world.scene().FindObjectOfType<StackControl>(); }
    std::vector<BuildingPartedCollision*> buildings() {
        std::vector<BuildingPartedCollision*> out;
        for (auto& parcel : level()->parcelList)
            for (auto& b : parcel->buildingList) out.push_back(b.get());
        return out;
    }
    // The goal as the marker would choose it now, from the places gathered afresh.
    Goal Find(int rubble = 0) {
        // Gathered on each call, so that objects a test has just switched on or created are
        // included. It is kept in a member because the inputs hold only a pointer to it, which
        // must stay valid while FindGoal runs.
        places = GoalPlaces::Gather(world.scene());
        GoalInputs in;
        in.manager = manager();
        in.level = level();
        in.stack = stack();
        in.places = &places;
        in.vehicle = world.scene().Find("/Vehicle")->transform()->position();
        // Fixed at 1, so a building of difficulty 1 can be broken and one of difficulty 5 is too
        // hard.
        in.demolishPower = 1;
        in.rubble = rubble;
        return FindGoal(in);
    }
    GoalPlaces places;
};

std::string Describe(const Goal& g) {
    // Used in failure messages, to show which goal came instead of the expected one.
    return std::to_string(int(g.kind)) + " \"" + g.hint + "\"";
}

// Reads the running marker rather than Find(), so each change below needs a frame before the goal
// is looked at.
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
    // Exactly the number the site asks for. Buildings still stand, so this shows that a site that
    // can be supplied outranks breaking.
    w.world.scene().FindObjectOfType<StackControl>()->SetBrickCount(site->brickNeeded);
    w.world.Step();
    EXPECT_EQ(w.marker()->currentGoal().kind, Goal::Kind::Site);
    EXPECT_NEAR(w.marker()->currentGoal().position.z, site->transform()->position().z, 1e-3f);

    // Complete: out in the level the gate, in the base the button, with no pin over the base.
    w.manager()->_levelCompleted = true;
    // The same completed level gives two goals, depending only on where the vehicle is.
    w.PlaceVehicle({0.f, 0.f, 15.f});
    EXPECT_EQ(w.marker()->currentGoal().kind, Goal::Kind::Gate);
    w.PlaceVehicle({0.f, 0.f, -12.f});
    EXPECT_EQ(w.marker()->currentGoal().kind, Goal::Kind::Base);
    EXPECT_FALSE(w.world.scene().Find("/Guide/Pin")->activeSelf());
}

// A site that wants cement, with nothing left to break: the way to it runs through the base, one step
// at a time, each named on the HUD.
TEST(GoalFinder, ASiteWantingCementLeadsThroughTheBase) {
    GuideWorld w;
    // Only the flags are set. No collapse runs, so no bricks are handed out and the stack stays as
    // the test sets it.
    for (BuildingPartedCollision* b : w.buildings()) b->IsBuildingCollapsed = true;
    BuildArea* site = w.level()->buildAreaList[0].get();
    site->ActivateBuildArea();
    // Cement becomes the only thing the site lacks, so bricks are of use only as a means of
    // getting it.
    site->needBrick = false;
    site->needCement = true;
    site->cementNeeded = 5;
    auto* base = w.world.scene().FindObjectOfType<BaseController>(true);
    BaseBuildArea* pad = base->cementBuildArea.get();
    FactoryScript* factory = base->cementFactory.get();
    w.world.scene().FindObjectOfType<DrillControl>(true)->gameObject()->SetActive(false);  // no bricks there
    StackControl* stack = w.stack();

    pad->gameObject()->SetActive(false);
    // With no building to break, no drill and no pad to pay, nothing leads to cement, and the
    // finder must say so rather than point somewhere useless.
    EXPECT_EQ(w.Find().kind, Goal::Kind::None) << "the factory is not for sale yet: " << Describe(w.Find());
    pad->gameObject()->SetActive(true);
    // What is still owed, since the pad may already hold some gold.
    const int price = pad->goldNeeded - pad->currentGold;
    // Bricks but no gold: the player can't pay the pad yet, so the way leads through the exchange.
    stack->SetBrickCount(4);
    Goal g = w.Find();
    EXPECT_EQ(g.kind, Goal::Kind::Exchange) << "bricks sold buy it: " << Describe(g);
    stack->SetBrickCount(0);
    stack->SetGoldCount(price);
    g = w.Find();
    EXPECT_EQ(g.kind, Goal::Kind::Pad) << Describe(g);
    EXPECT_EQ(g.hint, "Buy the cement factory");
    EXPECT_NEAR(g.position.x, pad->transform()->position().x, 1e-3f);

    // One coin per call until the price is met. The stack is then emptied by hand, so that no gold
    // is left to suggest another pad.
    for (int i = 0; i < price; ++i) pad->ReceiveGold();
    stack->SetGoldCount(0);
    w.world.StepSeconds(1.f);  // the factory grows out of the ground
    ASSERT_TRUE(factory->initialized());
    stack->SetBrickCount(3);
    g = w.Find();
    EXPECT_EQ(g.kind, Goal::Kind::Stash) << Describe(g);
    EXPECT_EQ(g.hint, "Bricks to the cement factory");
    // Feeds the factory directly, then clears the stack to match. With the bricks delivered and no
    // cement made yet, the goal is already the depot.
    for (int i = 0; i < 3; ++i) factory->ReceiveBrickOnStash();
    stack->SetBrickCount(0);
    g = w.Find();
    EXPECT_EQ(g.kind, Goal::Kind::Pickup) << "wait by the depot: " << Describe(g);
    // Time for the factory to turn bricks into cement. The kind of goal stays the same; the hint
    // now speaks of picking it up.
    w.world.StepSeconds(8.f);
    ASSERT_FALSE(factory->generatedMaterials.empty());
    g = w.Find();
    EXPECT_EQ(g.kind, Goal::Kind::Pickup) << Describe(g);
    EXPECT_EQ(g.hint, "Pick up the cement");
    // Two of the five needed: a part load is enough to send the player to the site.
    stack->SetCementCount(2);
    g = w.Find();
    EXPECT_EQ(g.kind, Goal::Kind::Site) << "any cement goes to the site: " << Describe(g);
}

// Gold the player has now: the upgrade centre when only too-hard buildings are left; in the base, any pad
// it pays for in full, before going out to break more.
TEST(GoalFinder, GoldGoesWhereItBuysSomethingNow) {
    GuideWorld w;
    std::vector<BuildingPartedCollision*> all = w.buildings();
    // Above the power of 1 that Find() passes, so every building of the level is too hard.
    for (BuildingPartedCollision* b : all) b->demolishDifficulty = 5;
    auto* center = w.world.scene().FindObjectOfType<UpgradeCenter>(true);
    UpgradeCenterUpgradePoint* point = center->upgradePoint.get();
    // The price less what was paid before. The test gives exactly this much gold, the least that
    // finishes the upgrade.
    const int left = point->currentUpgradeCost - point->goldReceived;
    ASSERT_GT(left, 0);
    StackControl* stack = w.stack();

    w.PlaceVehicle({0.f, 0.f, 15.f});  // out in the level
    EXPECT_EQ(w.Find().hint, "Pick up the drill's bricks") << "no gold: bricks to sell";
    stack->SetGoldCount(left);
    Goal g = w.Find();
    EXPECT_EQ(g.kind, Goal::Kind::Pad) << Describe(g);
    EXPECT_EQ(g.hint, "Pay the upgrade centre");
    EXPECT_NEAR(g.position.z, point->transform()->position().z, 1e-3f);

    // Power 1 against difficulty 1 is enough, so every building can be broken again and the
    // upgrade centre is no longer needed to go on.
    for (BuildingPartedCollision* b : all) b->demolishDifficulty = 1;
    auto* drill = w.world.scene().FindObjectOfType<DrillUpgradePoint>(true);
    drill->gameObject()->SetActive(true);
    // Just enough for the drill. The gold stays the same for the next two checks, and only the
    // vehicle moves from the level to the base.
    stack->SetGoldCount(drill->currentUpgradeCost - drill->goldReceived);
    EXPECT_EQ(w.Find().kind, Goal::Kind::Building) << "out in the level, breaking comes first";
    w.PlaceVehicle({0.f, 0.f, -12.f});
    ASSERT_TRUE(w.manager()->insideBase());
    g = w.Find();
    EXPECT_EQ(g.kind, Goal::Kind::Pad) << Describe(g);
    EXPECT_EQ(g.hint, "Upgrade the drill");
    // One coin short. The vehicle is still in the base, so it is the missing coin alone that turns
    // the goal back to a building.
    stack->SetGoldCount(drill->currentUpgradeCost - drill->goldReceived - 1);
    EXPECT_EQ(w.Find().kind, Goal::Kind::Building) << "a pad the gold cannot finish waits";
}

// While the wagon carries rubble, a part-built building still rising is the goal; a finished one is not.
TEST(GoalFinder, RubbleGoesToAPartBuiltBuilding) {
    GuideWorld w;
    // Finishes whatever the scene brought along, leaving the one created below as the only
    // candidate.
    for (auto* built : w.world.scene().FindObjectsOfType<TargetBuildingParted>(true))
        built->IsCompleted = true;
    wy::GameObject* object = w.world.scene().CreateObject("Rising");
    object->transform()->SetPosition({30.f, 0.f, 30.f});
    auto* rising = object->AddComponent<TargetBuildingParted>();
    // The rising building is already there, so it is the rubble count, and not its presence, that
    // makes it a goal.
    EXPECT_EQ(w.Find(0).kind, Goal::Kind::Building) << "no rubble";
    Goal g = w.Find(3);
    EXPECT_EQ(g.kind, Goal::Kind::PartBuilt) << Describe(g);
    EXPECT_NEAR(g.position.x, 30.f, 1e-3f);
    rising->IsCompleted = true;
    EXPECT_EQ(w.Find(3).kind, Goal::Kind::Building);
}

// The bank's coins are a goal in the base, never a reason to leave the level.
TEST(GoalFinder, TheBanksCoinsWaitInTheBase) {
    GuideWorld w;
    auto* bank = w.world.scene().FindObjectOfType<BankControl>(true);
    ASSERT_NE(bank, nullptr);
    // Stands for money waiting at the bank. It stays on for both checks, so only the vehicle's
    // place differs.
    bank->_moneyCollectObject->SetActive(true);
    w.PlaceVehicle({0.f, 0.f, 15.f});
    EXPECT_EQ(w.Find().kind, Goal::Kind::Building);
    w.PlaceVehicle({0.f, 0.f, -12.f});
    Goal g = w.Find();
    EXPECT_EQ(g.hint, "Take the bank's money") << Describe(g);
    EXPECT_NEAR(g.position.z, bank->_moneyCollectObject->transform()->position().z, 1e-3f);
}

TEST(SiteOutlines, LockedSitesShowAFrameUntilTheyOpen) {
    GuideWorld w;
    auto* outlines = w.world.scene().Find("/Guide")->GetComponent<SiteOutlines>();
    // Runs before any site is opened, so each one in the level must have its frame.
    for (auto& site : w.level()->buildAreaList) {
        wy::GameObject* frame = outlines->OutlineOf(*site);
        ASSERT_NE(frame, nullptr) << site->BUILDAREANAME;
        EXPECT_TRUE(frame->activeInHierarchy()) << site->BUILDAREANAME << " is locked at the start";
        // As a child of the level, the frame goes when the level is removed and can't be left over
        // in the next one.
        EXPECT_TRUE(frame->transform()->IsChildOf(w.level()->transform())) << "it leaves with its level";
    }
    BuildArea* site = w.level()->buildAreaList[0].get();
    site->ActivateBuildArea();
    // The frame is hidden by the outlines' own update, so a frame has to pass after the site
    // opens.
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
    // The edge in the ground's own space: the centre plus half the depth. TransformPoint below
    // turns it into a place in the world.
    const float farZ = box->center.get().z + box->size.get().z * 0.5f;
    // Starts 6 units short of the far edge and 6 to the side of the middle, so the vehicle drives
    // up to the edge and then pushes on against it.
    const wy::Vec3 at = ground->TransformPoint({box->center.get().x + 6.f, 0.f, farZ - 6.f});
    std::vector<wy::Transform*> kerbs;
    for (wy::Transform* k : ground->Find("Boundary")->children()) kerbs.push_back(k);
    // Picks the stripe by distance, so the test needn't know how the kerb is divided. It starts
    // from the first stripe, so there must be at least one.
    auto height = [&](wy::Vec3 near) {  // of the kerb stripe nearest a point
        wy::Transform* best = kerbs[0];
        for (wy::Transform* k : kerbs)
            if (glm::distance(k->position(), near) < glm::distance(best->position(), near)) best = k;
        return best->localScale().y;
    };
    const wy::Vec3 edgeHere = ground->TransformPoint({box->center.get().x + 6.f, 0.f, farZ});
    // On the same edge but 18 units along from the push, far enough that the lift must not reach
    // it.
    const wy::Vec3 edgeAway = ground->TransformPoint({box->center.get().x - 12.f, 0.f, farZ});
    const float rest = boundary->kerbHeight;

    w.PlaceVehicle(at);
    // Full stick towards positive z, held for 2.5 s to cover both the drive to the edge and the
    // rise.
    w.world.Joystick(0.f, 1.f);
    w.world.StepSeconds(2.5f);
    EXPECT_TRUE(boundary->pressed());
    // Half the lift is enough to show the rise, without tying the test to how fast it eases or to
    // where exactly the stripe's middle lies.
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
    // No frame is stepped in this test, so the building's collider is set by hand.
    building->boxCollider = box;
    // Measured from the wall, which stands 2 from the centre. The push is held within 4.6 of the
    // centre, so a vehicle at 4.5 is caught and one at 10 is free.
    const float reach = 2.6f;
    // In a push, x runs along the world's x and y along its z. Slanting in with (0.6, 0.8) at the
    // wall facing -z loses the 0.8 into the wall and keeps the 0.6 along it. From inside at x =
    // 0.5 the nearest wall is at x = 2, so a push towards -x leads deeper in and is removed.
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
