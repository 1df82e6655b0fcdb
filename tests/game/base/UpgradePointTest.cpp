/*
 * Pays gold into the upgrade points of a factory, a drill and an upgrade centre, and checks the
 * labels, saved values, analytics events and effects that follow. The tests name the touched point
 * on the stack by hand and call its spending methods directly, so no payment depends on a physics
 * contact. Gold goes from the stack to the point, which raises its owner's level once the cost is
 * met, until the owner is at its last level and the point hides. Saved values are written before
 * the owner is created, because they are picked up while it sets itself up.
 */
#include <string>

#include <gtest/gtest.h>

#include "base/BaseWorld.h"
#include "game/demolition/DemolishControl.h"
#include "game/services/AdManager.h"
#include "platform/core/Log.h"
#include "platform/prefs/Prefs.h"
#include "platform/services/Journal.h"

namespace game {
namespace {

using test::Drill;
using test::Factory;
using test::ItemsWorld;

// Searches the whole dumped event for the text, so a caller need not know which argument holds it.
// Comparing the count with 1 catches both a missing event and a repeated one.
size_t Events(const std::string& text) {
    size_t n = 0;
    for (auto& e : wy::Journal::Find("analytics", "NewDesignEvent"))
        if (e.dump().find(text) != std::string::npos) ++n;
    return n;
}

TEST(GoldUpgradePoint, CostsRunThroughToMaxAndGoldOfferedAfterwardsIsKept) {
    ItemsWorld w;
    auto* ads = w.world.scene().CreateObject("Ads")->AddComponent<AdManager>();
    w.world.StepSeconds(5.f);
    Factory farm(w.world.scene());
    Drill drill(w.world.scene());
    farm.f->Initialize();
    w.world.Step();
    w.stack->SetGoldCount(40);
    w.stack->interactedFactoryUpgradePoint = farm.point;
    w.stack->interactedDrillUpgradePoint = drill.point;

    struct Stage {
        // Gold paid in this stage alone, not a running total: 0, 4, 1 and 9 bring the sum to 0, 4,
        // 5 and 14.
        int paid;
        const char* level;
        const char* cost;
        int factoryLevel;
    };
    // The factory's costs are 5 then 10.
    for (const Stage& stage : {Stage{0, "Level 1", "0/5", 0}, Stage{4, "Level 1", "4/5", 0},
                               Stage{1, "Level 2", "0/10", 1}, Stage{9, "Level 2", "9/10", 1}}) {
        // Each call hands over one gold, so the fifth completes the first level and the count
        // towards the next cost starts again at 0.
        for (int i = 0; i < stage.paid; ++i) w.stack->SpendGold();
        EXPECT_EQ(farm.point->levelText->text, stage.level);
        EXPECT_EQ(farm.point->costText->text, stage.cost);
        EXPECT_EQ(farm.f->factoryLevel, stage.factoryLevel);
    }
    EXPECT_EQ(farm.f->stashText->text, "0/7") << "a level adds to the stash";
    EXPECT_EQ(farm.f->depotCapacity, 5);
    EXPECT_EQ(Events("FactoryUpgraded:Farm:FactoryLevel_1"), 1u);
    EXPECT_TRUE(ads->IsInvoking());
    // The saved amount is the progress towards the current cost, 9 of 10, not the 14 paid so far.
    EXPECT_EQ(wy::Prefs::GetInt("FarmUpgrade_goldReceived"), 9);

    w.stack->SpendGold();
    EXPECT_EQ(farm.point->levelText->text, "MAX");
    EXPECT_FALSE(farm.point->costHolderObject->activeSelf());
    EXPECT_FALSE(farm.point->gameObject()->activeSelf()) << "hidden once fully upgraded";
    EXPECT_EQ(Events("FactoryUpgraded:Farm:FactoryLevel_2"), 1u);
    // Both levels cost 5 + 10 = 15 of the 40 gold.
    EXPECT_EQ(w.stack->GoldCount(), 25);
    w.stack->SpendGold();
    EXPECT_EQ(w.stack->GoldCount(), 25) << "a point at MAX takes no gold";

    // The drill's point works the same way through its own owner.
    for (int i = 0; i < 3; ++i) w.stack->SpendGoldDrillUpgrade();
    EXPECT_EQ(drill.d->drillLevel, 1);
    EXPECT_EQ(drill.point->levelText->text, "Level 2");
    EXPECT_EQ(Events("DrillUpgraded:Drill:DrillLevel_1"), 1u);
}

TEST(GoldUpgradePoint, APartialPaymentSurvivesARestartAndAMaxedOwnerShowsMax) {
    ItemsWorld w;
    wy::Prefs::SetInt("FarmUpgrade_goldReceived", 3);
    // The stored level counts finished upgrades, so 1 is shown as "Level 2" and selects the second
    // cost, 10, against which the 3 saved gold are shown.
    wy::Prefs::SetInt("Farm_level", 1);
    Factory farm(w.world.scene());
    farm.f->Initialize();
    EXPECT_EQ(farm.point->levelText->text, "Level 2");
    EXPECT_EQ(farm.point->costText->text, "3/10");

    wy::Prefs::SetInt("Drill_level", 5);
    Drill drill(w.world.scene());
    w.world.Step();
    EXPECT_EQ(drill.point->levelText->text, "MAX");
    EXPECT_FALSE(drill.point->costHolderObject->activeSelf());
}

// Each step offers five gold against costs of 7 and 4. The first leaves 5/7; the second uses two
// to finish level 1 and puts three towards level 2; the third needs only one more.
TEST(UpgradeCenter, LevelsRaiseCapacityAndPowerAndTheRestOfAStepCarriesOver) {
    ItemsWorld w;
    wy::Scene& s = w.world.scene();
    auto* breaker = s.CreateObject("Breaker")->AddComponent<DemolishControl>();
    auto* point = test::MakePoint<UpgradeCenterUpgradePoint>(s, "CenterUpgrade", "UpgradeCenterUpgradePoint",
                                                             wy::Vec3(0.f, 0.f, 30.f));
    point->upgradePointCollider = point->GetComponent<wy::Collider>();
    auto* center = s.CreateObject("Center")->AddComponent<UpgradeCenter>();
    center->upgradeCostList = {7, 4};
    center->upgradePoint = point;
    w.world.Step();
    EXPECT_EQ(breaker->demolishPower, 1);
    w.stack->SetGoldCount(20);
    w.stack->interactedUpgradeCenterUpgradePoint = point;
    auto step = [&] {
        for (int i = 0; i < 5; ++i) w.stack->SpendGoldUpgrade();
    };
    // Must be in place before the payments, since the completion line is checked after two of
    // them.
    wy::LogCapture log;

    step();
    EXPECT_EQ(point->costText->text, "5/7");
    step();  // the second payment completes level 1; three count towards level 2
    EXPECT_EQ(center->upgradeCenterLevel, 1);
    EXPECT_EQ(point->costText->text, "3/4");
    EXPECT_EQ(point->levelText->text, "Level 2");
    EXPECT_EQ(wy::Prefs::GetInt("UpgradeCenterLevel"), 1);
    EXPECT_EQ(w.stack->currentStackCapacity, 15);
    EXPECT_EQ(breaker->demolishPower, 2);
    EXPECT_TRUE(log.Contains("UPGRADE COMPLETED"));
    EXPECT_FALSE(point->upgradePointCollider->enabled()) << "the pad ignores the vehicle for 3 s";
    w.world.StepSeconds(3.1f);
    EXPECT_TRUE(point->upgradePointCollider->enabled());

    step();  // the first payment completes the last level; the other four stay with the vehicle
    EXPECT_EQ(center->upgradeCenterLevel, 2);
    // 20 gold less the 7 + 4 the two levels cost; gold offered beyond the last level is not taken.
    EXPECT_EQ(w.stack->GoldCount(), 9);
    // Each level adds five to the capacity, 15 and then 20, and one to the breaker's power.
    EXPECT_EQ(w.stack->currentStackCapacity, 20);
    EXPECT_EQ(breaker->demolishPower, 3);
    EXPECT_FALSE(point->gameObject()->activeSelf());
    EXPECT_EQ(point->levelText->text, "MAX");
}

}  // namespace
}  // namespace game
