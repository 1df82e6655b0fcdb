/*
 * Loosens the parts of test buildings one by one and checks what the building does in return:
 * bricks given at intervals, a single collapse once more than 80 % of the parts are loose, and the
 * reports sent at that moment. Contacts are made by calling EnableBrickPhysics on a part, so no
 * vehicle has to hit anything. A world step comes before the first contact, because the building
 * prepares itself and sorts its parts then. The last test follows one loose part through time
 * until it disappears.
 */
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DemolitionRig.h"
#include "platform/core/Log.h"

namespace game {
namespace {

using test::DemolitionWorld;

struct GiveCase {
    int parts;
    int bricks;
    std::vector<int> givenAt;  // contacts before the collapse that each gave one brick
    // The first contact, counted from 1, that exceeds parts / 1.25: 10 parts give 8, so the 9th; 4
    // parts give 3.2, so the 4th.
    int collapseAt;
    // Includes the interval's own brick when the collapsing contact is also due one. With 4 parts
    // and 6 bricks, contacts 1 to 3 give one each, and the 4th gives its own and the 2 still owed:
    // 3.
    int givenAtCollapse;
    int paidAtCollapse;  // of those, the bricks still owed, placed at the give point exactly
};

class BrickGiving : public ::testing::TestWithParam<GiveCase> {};

// Each part is touched twice: a loose part never counts again.
TEST_P(BrickGiving, EveryIntervalGivesABrickAndTheCollapsePaysTheRest) {
    const GiveCase& c = GetParam();
    DemolitionWorld w;
    BuildingPartedCollision* building = w.Building("House", c.parts, c.bricks, {20.f, 0.f, 0.f});
    w.world.Step();
    const wy::Vec3 give = building->brickGivePosition->position();

    std::vector<int> givenAt;
    int collapseAt = 0;
    int givenAtCollapse = 0;
    for (int contact = 1; contact <= c.parts; ++contact) {
        const size_t before = w.GivenBricks().size();
        DemolitionWorld::Part(building, contact - 1)->EnableBrickPhysics();
        // The repeat falls between the two counts, so if it counted as a contact, later bricks
        // would come early and givenAt would differ.
        DemolitionWorld::Part(building, contact - 1)->EnableBrickPhysics();
        const size_t after = w.GivenBricks().size();
        if (building->IsBuildingCollapsed && !collapseAt) {
            collapseAt = contact;
            givenAtCollapse = int(after - before);
            EXPECT_EQ(building->collapseCount, contact) << "the collapse's own loosening counts nothing";
            // The collapse has loosened the remaining parts, so there is nothing left to touch.
            break;
        }
        EXPECT_LE(after - before, 1u);
        if (after > before) givenAt.push_back(contact);
    }
    EXPECT_EQ(givenAt, c.givenAt);
    EXPECT_EQ(collapseAt, c.collapseAt);
    EXPECT_EQ(givenAtCollapse, c.givenAtCollapse);
    EXPECT_EQ(int(w.GivenBricks().size()), c.bricks) << "a building always gives all its bricks";
    for (int i = 0; i < c.parts; ++i) EXPECT_TRUE(DemolitionWorld::Part(building, i)->interacted) << i;

    // The stack is full, so every brick still lies where the building put it.
    const std::vector<wy::GameObject*> bricks = w.GivenBricks();
    // Relies on the bricks being listed in the order they were given, so the ones paid by the
    // collapse are the last. For 40 parts and 10 bricks, the first 8 are checked for the diagonal
    // and the last 2 for the exact point.
    for (size_t i = 0; i < bricks.size(); ++i) {
        const wy::Vec3 offset = bricks[i]->transform()->position() - give;
        if (i < bricks.size() - size_t(c.paidAtCollapse)) {
            // An interval brick is moved by the same amount on all three axes, at most 1 each way,
            // so neighbouring bricks need not coincide.
            EXPECT_NEAR(offset.x, offset.y, 1e-4f) << "on the diagonal";
            EXPECT_NEAR(offset.x, offset.z, 1e-4f) << "on the diagonal";
            EXPECT_LE(std::abs(offset.x), 1.f);
        } else {
            EXPECT_LT(glm::length(offset), 1e-4f) << "collapse bricks at the give point exactly";
        }
    }
}

// The interval is parts / bricks in whole numbers and at least 1: 40 / 10 = 4, 10 / 3 = 3, 4 / 6
// becomes 1. In the first case 8 bricks are out by contact 32, and the 33rd, not due one itself,
// pays the other 2.
INSTANTIATE_TEST_SUITE_P(
    Buildings, BrickGiving,
    ::testing::Values(GiveCase{40, 10, {4, 8, 12, 16, 20, 24, 28, 32}, 33, 2, 2},  // 33 > 40 / 1.25
                      GiveCase{10, 3, {3, 6}, 9, 1, 0},  // the 9th is due a brick and owes no more
                      GiveCase{5, 1, {}, 5, 1, 0},
                      GiveCase{4, 6, {1, 2, 3}, 4, 3, 2}),  // fewer parts than bricks: one per part
    [](const auto& info) {
        // Test names may hold letters, digits and underscores and must differ within the suite,
        // which gives names such as 40Parts10Bricks.
        return std::to_string(info.param.parts) + "Parts" + std::to_string(info.param.bricks) + "Bricks";
    });

TEST(BuildingPartedCollision, FewerPartsThanBricksIsReported) {
    // The capture starts before the building exists, so a report made during its setup is caught
    // as well.
    wy::LogCapture log;
    DemolitionWorld w;
    w.Building("Shed", 4, 6, {20.f, 0.f, 0.f});
    w.world.Step();
    int reports = 0;
    for (const std::string& line : log.Errors()) reports += line.find("Shed") != std::string::npos;
    EXPECT_EQ(reports, 1);
}

TEST(BuildingPartedCollision, CollapsesOnceWithdrawingItsVolumeAndReporting) {
    DemolitionWorld w;
    BuildingPartedCollision* building = w.Building("Bakery", 10, 2, {20.f, 0.f, 0.f});
    building->indexInParcel = 3;
    // Deliberately out of order and set before the first step, so that the ascending order checked
    // below must come from the building's own sorting.
    const float heights[] = {4.f, 1.f, 3.f, 0.f, 2.f, 9.f, 5.f, 8.f, 6.f, 7.f};
    for (int i = 0; i < 10; ++i) {
        wy::Transform* part = building->BuildingParts[size_t(i)]->transform();
        part->SetLocalPosition({part->localPosition().x, heights[i], 0.f});
    }
    std::vector<int> destroyed;
    building->OnBuildingDestroyed.Add([&](int index) { destroyed.push_back(index); });
    w.world.StepSeconds(2.5f);  // the first interstitial is ready

    for (size_t i = 1; i < building->BuildingParts.size(); ++i)
        EXPECT_LE(building->BuildingParts[i - 1]->transform()->position().y,
                  building->BuildingParts[i]->transform()->position().y)
            << "sorted lowest first";

    // Readiness may have been asked for during the wait above, so the collapse is measured as a
    // difference from this count.
    const int adsBefore = DemolitionWorld::Count("ads", "IsInterstitialReady");
    for (int i = 0; i < 8; ++i) DemolitionWorld::Part(building, i)->EnableBrickPhysics();
    EXPECT_FALSE(building->IsBuildingCollapsed) << "8 of 10 is not more than 80 %";
    EXPECT_TRUE(destroyed.empty());
    DemolitionWorld::Part(building, 8)->EnableBrickPhysics();
    ASSERT_TRUE(building->IsBuildingCollapsed);
    // The callback gets the building's indexInParcel, 3 here, which tells a listener with several
    // buildings which one fell.
    EXPECT_EQ(destroyed, std::vector<int>{3});
    // The collider's centre moves far away on all three axes, so the fallen building no longer
    // blocks or reports contacts where it stood.
    EXPECT_EQ(building->boxCollider->center, wy::Vec3(-1000.f));
    EXPECT_TRUE(DemolitionWorld::Part(building, 9)->interacted) << "the rest falls with the collapse";
    EXPECT_EQ(building->CurrentCollapseIndex, 9);

    auto events = wy::Journal::Find("kit", "LogEvent");
    ASSERT_FALSE(events.empty());
    EXPECT_EQ(events.back()["args"]["name"], "building_collapsed");
    EXPECT_EQ(events.back()["args"]["params"], (nlohmann::json{{"buildingName", "Bakery"}}));
    auto design = wy::Journal::Find("analytics", "NewDesignEvent");
    ASSERT_EQ(design.size(), 1u);
    EXPECT_EQ(design[0]["args"]["eventId"], "building_collapsed:Bakery");
    EXPECT_EQ(DemolitionWorld::Count("ads", "IsInterstitialReady"), adsBefore + 1)
        << "an interstitial is asked for";

    w.world.Step();
    // A direct call after the collapse must change nothing: no second callback, no second
    // analytics event, and the count stays at the 9 contacts although the 10th part is loose too.
    building->CollapseFromContactPoint();
    EXPECT_EQ(destroyed.size(), 1u) << "collapses once";
    EXPECT_EQ(building->collapseCount, 9);
    EXPECT_EQ(wy::Journal::Find("analytics", "NewDesignEvent").size(), 1u);
    // 10 / 2 gives an interval of 5: one brick at the 5th contact and the one still owed at the
    // collapse on the 9th. The second call adds none.
    EXPECT_EQ(int(w.GivenBricks().size()), 2);
}

TEST(Bricks, ALoosePartFallsThenFreezesShrinksAndDisappears) {
    DemolitionWorld w;
    // Raised by 5 so that the part has room to drop more than the 1 unit checked below.
    BuildingPartedCollision* building = w.Building("Garage", 10, 1, {20.f, 5.f, 0.f});
    w.world.Step();
    Bricks* part = DemolitionWorld::Part(building, 0);
    wy::Rigidbody* body = building->BuildingParts[0].get();
    EXPECT_EQ(part->gameObject()->tag, "Brick");
    const float startY = part->transform()->position().y;

    part->EnableBrickPhysics();
    // A kinematic body ignores gravity, so both this flag and useGravity have to change before the
    // part can fall.
    EXPECT_FALSE(body->isKinematic);
    EXPECT_TRUE(body->useGravity);
    EXPECT_EQ(body->interpolation, wy::RigidbodyInterpolation::Interpolate);
    EXPECT_FALSE(DemolitionWorld::Part(building, 1)->interacted) << "only the touched part comes loose";

    // Just before the 3 s at which the part freezes: it is still active, has fallen and keeps its
    // full scale of 0.4.
    w.world.StepSeconds(2.9f);
    EXPECT_TRUE(part->gameObject()->activeSelf());
    EXPECT_LT(part->transform()->position().y, startY - 1.f) << "it fell";
    EXPECT_FLOAT_EQ(part->transform()->localScale().x, 0.4f);

    // Now 3.25 s after coming loose, about halfway through the half second of shrinking.
    w.world.StepSeconds(0.35f);
    EXPECT_TRUE(body->isKinematic) << "frozen where it lies";
    const float frozenY = part->transform()->position().y;
    const float scale = part->transform()->localScale().x;
    EXPECT_GT(scale, 0.f);
    EXPECT_LT(scale, 0.4f) << "shrinking";
    // A few more steps separate the two effects: the height must hold still while the scale keeps
    // dropping.
    w.world.Step(3);
    EXPECT_FLOAT_EQ(part->transform()->position().y, frozenY);
    EXPECT_LT(part->transform()->localScale().x, scale);

    w.world.StepSeconds(0.35f);
    EXPECT_FALSE(part->gameObject()->activeSelf()) << "gone about 3.5 s after coming loose";
}

}  // namespace
}  // namespace game
