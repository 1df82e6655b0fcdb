/*
 * Checks a drill's production clock, its pile of bricks and what it restores from prefs. Finished
 * bricks go to successive stack points, and the saved count follows the pile as bricks are made
 * and collected. A full pile stops the clock, and collecting closes the gaps so that the next
 * brick finds the first free point. The tests compare brick positions with point positions, so
 * they have to wait until a new brick has stopped moving.
 */
#include <vector>

#include <gtest/gtest.h>

#include "base/BaseWorld.h"
#include "platform/prefs/Prefs.h"

namespace game {
namespace {

using test::Drill;
using test::ItemsWorld;

// Keeps the order of the pile, so comparing it with PointPositions checks both the number of
// bricks and which point each one lies on.
std::vector<wy::Vec3> PilePositions(const DrillControl& d) {
    std::vector<wy::Vec3> out;
    for (auto& item : d.generatedMaterials) out.push_back(item->transform()->position());
    return out;
}
std::vector<wy::Vec3> PointPositions(const DrillControl& d, size_t n) {
    std::vector<wy::Vec3> out;
    for (size_t i = 0; i < n; ++i) out.push_back(d.debrisStackPoints[i]->position());
    return out;
}

TEST(DrillControl, EachLevelShortensTheProductionTimeDownToItsMinimum) {
    ItemsWorld w;
    Drill drill(w.world.scene());
    w.world.Step();
    // 3 s less 0.5 s a level gives 1 s at level 4, and level 5 stays there.
    const std::vector<float> expected = {3.f, 2.5f, 2.f, 1.5f, 1.f, 1.f};
    for (int level = 0; level < int(expected.size()); ++level) {
        SCOPED_TRACE(level);
        EXPECT_FLOAT_EQ(drill.d->currentProduceTime, expected[size_t(level)]);
        EXPECT_EQ(drill.d->depotCapacity, 4 + 2 * level);
        // Five upgrades take the drill from level 0 to 5; the last round only checks.
        if (level < 5) drill.d->UpgradeBuilding();
    }
    EXPECT_EQ(wy::Prefs::GetInt("Drill_level"), 5);
    EXPECT_EQ(drill.d->GetCurrentUpgradeCost(), -1);
}

TEST(DrillControl, AFullPilePausesTheCountdownAndACollectionReLaysThePile) {
    ItemsWorld w;
    Drill drill(w.world.scene());
    DrillControl& d = *drill.d;
    // Four bricks at 3 s each take 12 s; the remaining 0.7 s lets the last one settle.
    w.world.StepSeconds(12.7f);  // four bricks, one every 3 s, all settled
    ASSERT_EQ(d.generatedMaterials.size(), 4u);
    EXPECT_EQ(wy::Prefs::GetInt("Drill_produced"), 4);
    EXPECT_EQ(PilePositions(d), PointPositions(d, 4));
    EXPECT_FALSE(d.isProducing);

    // Two bricks collected: the other two move to points 0 and 1.
    w.stack->CollectObject(d.generatedMaterials[0].get());
    // The first collection has already shortened the list, so index 1 is now the brick that was
    // third.
    w.stack->CollectObject(d.generatedMaterials[1].get());
    EXPECT_EQ(PilePositions(d), PointPositions(d, 2));
    EXPECT_EQ(d.sortCounter, 2);
    EXPECT_EQ(wy::Prefs::GetInt("Drill_produced"), 2);

    // Full again a second into the countdown: it pauses and later goes on from what was left.
    w.world.StepSeconds(1.f);
    // Two bricks are left, so a capacity of 2 makes the pile full without producing anything.
    d.depotCapacity = 2;
    w.world.Step();
    const float left = d.timeLeftToProduce;
    EXPECT_NEAR(left, 2.f, 0.05f);
    w.world.StepSeconds(5.f);
    EXPECT_FLOAT_EQ(d.timeLeftToProduce, left);
    d.depotCapacity = 4;
    // Stops just short of the remaining time, so no brick may appear. The 0.7 s that follow cover
    // the last 0.1 s and the settling.
    w.world.StepSeconds(left - 0.1f);
    EXPECT_EQ(d.generatedMaterials.size(), 2u);
    w.world.StepSeconds(0.7f);
    EXPECT_EQ(d.generatedMaterials.size(), 3u);
    EXPECT_EQ(PilePositions(d), PointPositions(d, 3)) << "the next brick goes to point 2";
}

TEST(DrillControl, ARestartRestoresThePileOnItsFirstPointsAndAFullCountdown) {
    ItemsWorld w;
    wy::Prefs::SetInt("Drill_produced", 3);
    wy::Prefs::SetInt("Drill_level", 2);
    Drill drill(w.world.scene());
    w.world.Step();
    EXPECT_EQ(drill.d->drillLevel, 2);
    EXPECT_EQ(PilePositions(*drill.d), PointPositions(*drill.d, 3));
    EXPECT_EQ(drill.d->generatedMaterials[2]->linkedDrill.get(), drill.d);
    // At level 2 the countdown is 3 - 2 * 0.5 = 2 s; the tolerance allows for the step already
    // run.
    EXPECT_NEAR(drill.d->timeLeftToProduce, 2.f, 0.05f);
    // The label counts from 1, so the saved level 2 reads "Level 3".
    EXPECT_EQ(drill.point->levelText->text, "Level 3");
    EXPECT_EQ(drill.point->costText->text, "0/3");
}

}  // namespace
}  // namespace game
