/*
 * Drives a loaded wagon to buildings and bridges and checks where the rubble goes: units leaving
 * the wagon must equal units the target counts, and pouring must stop when either side is done or
 * the vehicle leaves. Most checks read the target, the wagon counter and the visible slots after
 * enough simulated seconds for the pipe to finish. One test calls the building directly to check
 * completion and saving, and the last follows the full-wagon warning through time.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/core/ArrayPrefs.h"
#include "modes/ModesRig.h"
#include "platform/services/Journal.h"

namespace game {
namespace {

using test::ModesRig;

// A building needs parts * molozNeeded units. In the second case that is 3 * 4 = 12, poured as 5 +
// 5 + 2, which leaves 8 of 20. In the last case the wagon's 6 go as 5 + 1: one part of four is
// finished and two units wait in the next.
TEST(Pouring, BatchesStopAtWhatTheBuildingStillTakesAndAtWhatTheWagonCarries) {
    struct Case {
        const char* name;
        int parts, molozNeeded, wagon;
        int builtParts, given, wagonLeft;
    };
    // Five throws a call.
    const std::vector<Case> cases = {
        {"a batch shrinks to the units still needed", 3, 1, 10, 3, 3, 7},
        {"the last batch takes only the rest of the last part", 3, 4, 20, 3, 12, 8},
        {"an empty wagon builds nothing more", 3, 4, 2, 0, 2, 0},
        {"a wagon emptied within a batch", 2, 4, 6, 1, 6, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ModesRig rig;
        TargetBuildingParted* building = rig.Building(c.parts, c.molozNeeded);
        // One step lets the new building start before the mode changes and the vehicle arrives.
        rig.world.Step();
        rig.changer->ChangeMode(VehicleModes::BuildMode);
        rig.Fill(c.wagon);
        rig.DriveTo(10.f);
        // Checked right after arrival, because the pipe stops by itself during the three seconds
        // that follow.
        EXPECT_TRUE(rig.builder->IsSendingObjects);
        rig.world.StepSeconds(3.f);

        EXPECT_EQ(building->BuildCounter, c.builtParts);
        // Units are counted even when they finish no part: the third case gives 2 and builds 0.
        EXPECT_EQ(building->MolozGiven, c.given);
        EXPECT_EQ(rig.Wagon(), c.wagonLeft);
        EXPECT_EQ(rig.SlotsOn(), c.wagonLeft) << "exactly the carried units show in the wagon";
        EXPECT_EQ(building->IsCompleted, c.builtParts == c.parts);
        EXPECT_FALSE(rig.builder->IsSendingObjects)
            << "the pipe stops on an empty wagon or a finished building";
        // The need shown covers whole unfinished parts: in the last case it is 4 * (2 - 1) = 4,
        // although two of those units have already been given.
        EXPECT_EQ(building->BrickNeeded, c.molozNeeded * (c.parts - c.builtParts));
        EXPECT_EQ(building->brickNeededText->text, std::to_string(building->BrickNeeded));
    }
}

TEST(Pouring, ABuildingCompletesOnceAndIsSavedThroughItsLevel) {
    ModesRig rig;
    TargetBuildingParted* building = rig.Building(3, 4);
    rig.world.Step();
    EXPECT_EQ(building->brickNeededText->text, "12");
    // Each SetPart call delivers one unit, not one part, so the first part of four appears on the
    // fourth call.
    for (int i = 0; i < 3; ++i) building->SetPart();
    EXPECT_EQ(building->brickNeededText->text, "12") << "the label moves in whole parts";
    building->SetPart();
    EXPECT_EQ(building->brickNeededText->text, "8");
    EXPECT_TRUE(building->BuildingParts[0]->activeSelf());
    // 4 + 10 = 14 calls against a need of 12; the two extra ones must neither build nor report
    // again.
    for (int i = 0; i < 10; ++i) building->SetPart();  // two past the last part
    EXPECT_TRUE(building->IsCompleted);
    EXPECT_FALSE(building->brickNeededText->transform()->parent()->gameObject()->activeSelf());
    EXPECT_EQ(wy::Journal::Find("analytics", "NewDesignEvent")
                      .back()["args"]
                      .dump()
                      .find("building_completed:Depot") != std::string::npos,
              true);
    // Counts over the whole journal, so a second report made by the extra calls would show up
    // here.
    size_t completions = 0;
    for (auto& e : wy::Journal::Find("analytics", "NewDesignEvent"))
        completions += e.dump().find("building_completed:") != std::string::npos;
    EXPECT_EQ(completions, 1u);
    // The key starts with the level's name, "L" in the rig, and the array holds one built-part
    // count per building.
    EXPECT_EQ(ArrayPrefs::GetIntArray("L_buildCounts"), std::vector<int>{3});
}

TEST(Pouring, ABridgeTakesOnlyCarriedRubbleAndOpensAtItsThreshold) {
    struct Case {
        int threshold, wagon;
        int counted, wagonLeft;
    };
    // With 4 units for a threshold of 10 the wagon runs dry first; with 5 units for a threshold of
    // 3 the bridge opens and 2 stay in the wagon.
    for (const Case& c : std::vector<Case>{{10, 4, 4, 0}, {3, 5, 3, 2}}) {
        SCOPED_TRACE(c.threshold);
        ModesRig rig;
        BridgeHandler* bridge = rig.Bridge(c.threshold);
        rig.world.Step();
        EXPECT_EQ(bridge->BuildCounterText->text, std::to_string(c.threshold));
        rig.changer->ChangeMode(VehicleModes::BuildMode);
        rig.Fill(c.wagon);
        rig.DriveTo(-10.f);
        rig.world.StepSeconds(3.f);
        EXPECT_EQ(bridge->BridgeBuildCounter, c.counted);
        EXPECT_EQ(rig.Wagon(), c.wagonLeft);
        const bool open = c.counted >= c.threshold;
        EXPECT_EQ(bridge->IsCompleted, open);
        EXPECT_EQ(bridge->bridgeContent->activeSelf(), open);
        // An open bridge sends its site, trigger volume included, far below the road, while the
        // separate deck is shown.
        EXPECT_EQ(bridge->transform()->position().y, open ? -1000.f : 0.f);
        EXPECT_FALSE(rig.builder->IsSendingObjects);
        if (open) {
            bridge->BuildBridge();
            EXPECT_EQ(bridge->BridgeBuildCounter, c.threshold) << "a unit past the threshold is ignored";
        }
    }
}

TEST(Pouring, LeavingATargetStopsThePipeOnEveryVehicleFunctionComponent) {
    for (const bool toBridge : {false, true}) {
        SCOPED_TRACE(toBridge ? "bridge" : "building");
        ModesRig rig;
        // Both targets need far more than two steps can deliver (20 and 50 units), so a stopped
        // pipe can only come from leaving.
        rig.Building(5, 4, 10.f);
        rig.Bridge(50, -10.f);
        rig.world.Step();
        rig.changer->ChangeMode(VehicleModes::BuildMode);
        rig.Fill(20);
        rig.DriveTo(toBridge ? -10.f : 10.f);
        ASSERT_TRUE(rig.builder->IsSendingObjects);
        // A second component still pouring, as one left behind by a mode switch would be.
        rig.breaker->IsSendingObjects = rig.breaker->IsSendingBridge = true;
        rig.DriveTo(0.f);
        for (auto* functions : {rig.builder, rig.breaker}) {
            EXPECT_FALSE(functions->IsSendingObjects);
            EXPECT_FALSE(functions->IsSendingBridge);
        }
        // Read after leaving, since some units may have been spent during the visit.
        const int left = rig.Wagon();
        rig.world.StepSeconds(1.f);
        EXPECT_EQ(rig.Wagon(), left) << "nothing is thrown once the vehicle has left";
    }
}

TEST(Pouring, WithSwitchingOffTheVehicleSwitchesAtBuildingsAndBridgesAndPoursOnTheFirstVisit) {
    ModesRig rig;
    // The controller's remote settings, held by an object that never starts.
    wy::GameObject* holder = rig.scene().CreateObject("Controller");
    holder->SetActive(false);
    auto* controller = holder->AddComponent<GameController>();
    controller->playerConfig.VehicleSwitchEnabled = 0;
    // Put in place before the first step, so the rig's components run with these settings from
    // their first frame.
    GameController::instance = controller;
    TargetBuildingParted* building = rig.Building(2, 2);
    rig.world.Step();
    EXPECT_FALSE(rig.changer->switchEnabled());

    rig.Fill(10);
    rig.DriveTo(10.f);
    // The break-mode component itself changes to build mode; the test makes no ChangeMode call.
    EXPECT_EQ(rig.breaker->Mode, VehicleModes::BuildMode);
    rig.world.StepSeconds(2.f);
    EXPECT_TRUE(building->IsCompleted);
    // The building took 2 * 2 = 4 of the 10 units; the bridge later takes 4 of the remaining 6.
    EXPECT_EQ(rig.Wagon(), 6);
    rig.DriveTo(0.f);
    EXPECT_EQ(rig.breaker->Mode, VehicleModes::BreakMode);

    BridgeHandler* bridge = rig.Bridge(4);
    rig.world.Step();
    rig.DriveTo(-10.f);
    rig.world.StepSeconds(2.f);
    EXPECT_TRUE(bridge->IsCompleted);
    EXPECT_EQ(rig.Wagon(), 2);
    rig.DriveTo(0.f);
    EXPECT_EQ(rig.breaker->Mode, VehicleModes::BreakMode);
    // The instance is static and would carry over into later tests. The checks above are EXPECTs,
    // which go on after a failure, so this line is still reached.
    GameController::instance.reset();
}

TEST(WagonFullWarning, DoesNotReplayWhileItPlaysAndPlaysAgainAfterItEnded) {
    ModesRig rig(20);
    rig.world.Step();
    rig.Fill(5);
    EXPECT_FALSE(rig.changer->fullWarningShown);
    // 5 + 175 would make 180; the stack is limited to the 20 slots, and reaching them starts the
    // warning.
    rig.changer->IncreaseStack(175);
    EXPECT_EQ(rig.Wagon(), 20);
    EXPECT_EQ(rig.SlotsOn(), 20);
    EXPECT_TRUE(rig.changer->fullWarningShown);

    rig.world.StepSeconds(1.f);
    // Dropping to 19 and returning to 20 makes the wagon full anew, which would start the warning
    // again if none were playing.
    rig.changer->SetStackCounter(19);
    rig.changer->SetStackCounter(20);  // full again while the warning still shows
    EXPECT_EQ(rig.warning->transform()->localScale(), wy::Vec3(1.f)) << "not restarted from zero";
    rig.world.StepSeconds(1.5f);  // 2.5 s after the first fill: the first run has ended
    EXPECT_FALSE(rig.changer->fullWarningShown);
    EXPECT_EQ(rig.warning->transform()->localScale(), wy::Vec3(0.f));

    rig.changer->SetStackCounter(19);
    rig.changer->SetStackCounter(20);
    EXPECT_TRUE(rig.changer->fullWarningShown);
}

}  // namespace
}  // namespace game
