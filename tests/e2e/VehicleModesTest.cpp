/*
 * Follows the vehicle through pouring rubble and breaking buildings, with the bot driving and the
 * console reading object state between short slices of play. One test builds a bridge and requires
 * the parcel behind it to stay untouched until then. The other compares what was poured and bought
 * before and after a restart, and expects the wagon's load to be gone.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "e2e/AppRunner.h"

using namespace wy::e2e;

namespace {

class VehicleModes : public App {
protected:
    std::string Args() { return SaveArgs(); }
};

// Level 3: parcel C lies beyond the ravine, and only the bridge poured from rubble leads there.
TEST_F(VehicleModes, ABridgeBuiltByPouringOpensTheWayToItsParcelAndTheBotDrivesOverIt) {
    ConsoleProcess console(Args(), dir / "console.err");
    // The index counts from 0, so 2 is the third level. It is set before the first step asked of
    // this console.
    console.Ask("prefs set CurrentLevelIndex 2");
    console.Ask("step 2");
    const std::string bridge = "get /Level_2/Bridge/Site BridgeHandler ";
    const std::string parcel = "get /Level_2/ParcelC DemolishParcel completedCount";
    ASSERT_EQ(Value(console, bridge + "IsCompleted"), false);
    EXPECT_FALSE(console.Ask("active /Level_2/Bridge/Deck").value("activeSelf", true));

    bool built = false;
    for (int i = 0; i < 240 && !built; ++i) {
        ASSERT_TRUE(console.Ask("autoplay 1").value("ok", false));
        built = Value(console, bridge + "IsCompleted").get<bool>();
        // These checks are skipped in the slice that completes the bridge, because the vehicle may
        // already have moved on within that same second.
        if (!built) {
            EXPECT_EQ(Value(console, parcel), 0)
                << "nothing beyond the ravine falls before the bridge stands";
            EXPECT_LT(Value(console, "get /Vehicle Transform position")[2].get<float>(), 38.f);
        }
    }
    ASSERT_TRUE(built);
    // The goal is read from the object, so the test holds for whatever amount the level asks for.
    EXPECT_EQ(Value(console, bridge + "BridgeBuildCounter"), Value(console, bridge + "bridgeBuildTreshold"));
    EXPECT_TRUE(console.Ask("active /Level_2/Bridge/Deck").value("activeSelf", false));

    // Over the bridge: the vehicle reaches the far side and breaks the parcel there.
    float farthest = 0.f;
    int down = 0;
    // The loop ends at the first building down, or after 300 seconds. The largest z is kept
    // because the vehicle may have turned back by the time it is read.
    for (int i = 0; i < 300 && down == 0; ++i) {
        ASSERT_TRUE(console.Ask("autoplay 1").value("ok", false));
        farthest = std::max(farthest, Value(console, "get /Vehicle Transform position")[2].get<float>());
        down = Value(console, parcel).get<int>();
    }
    EXPECT_GT(down, 0);
    EXPECT_GT(farthest, 41.f) << "the far bank starts at 40";
    EXPECT_EQ(console.Quit(), 0);
}

// What was poured and bought is kept over a restart; the wagon itself starts empty.
TEST_F(VehicleModes, ARestartKeepsEachBuildingsPartsAndTheUpgradesWhileTheWagonStartsEmpty) {
    Result r = Run("--headless --autoplay --until-level 1 --seconds 600 " + Args());
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    // The upgrade must have been bought in this run, since the counter of 1, the 30 slots and the
    // upgraded wagon checked below all follow from it.
    ASSERT_NE(r.out.find("wagon: a video for the wagon upgrade"), std::string::npos) << r.out;

    const std::string workshop = "get /Level_1/Targets/Workshop TargetBuildingParted ";
    json before;
    {
        ConsoleProcess console(Args(), dir / "console.err");
        console.Ask("step 2");
        // Half-second slices stop play soon after the first part is poured, so the building is
        // likely to be saved partly built. The limit is 60 seconds, and the assert after the block
        // catches a building that got nothing.
        for (int i = 0; i < 120 && Value(console, workshop + "BuildCounter").get<int>() == 0; ++i)
            ASSERT_TRUE(console.Ask("autoplay 0.5").value("ok", false));
        before["parts"] = Value(console, workshop + "BuildCounter");
        before["vagon"] = console.Ask("prefs get UpgradeVagonCounter").value("value", json());
        before["power"] = console.Ask("prefs get UpgradePowerCounter").value("value", json());
        before["breakPower"] = Value(console, "get /Vehicle/BreakMode VehicleFunctions BreakPower");
        EXPECT_GT(Value(console, "get /Vehicle VehicleModeChanger _stackCounter").get<int>() +
                      before["parts"].get<int>(),
                  0);
        EXPECT_EQ(console.Quit(), 0);
    }
    ASSERT_GT(before["parts"].get<int>(), 0);
    EXPECT_EQ(before["vagon"], 1);

    // From here there are only two steps and no bot play, so nothing new can be poured before the
    // comparison.
    ConsoleProcess console(Args(), dir / "console.err");
    console.Ask("step 2");
    EXPECT_EQ(Value(console, workshop + "BuildCounter"), before["parts"]);
    json parts = Value(console, workshop + "BuildingParts");
    ASSERT_EQ(parts.size(), 4u);
    // Parts appear in list order: with a BuildCounter of 1, part 0 is active and parts 1 to 3 are
    // not.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(console.Ask("active " + parts[size_t(i)].get<std::string>()).value("activeSelf", false),
                  i < before["parts"].get<int>())
            << parts[size_t(i)];
    EXPECT_EQ(Value(console, "get /Vehicle VehicleModeChanger _stackCounter"), 0) << "the wagon starts empty";
    EXPECT_EQ(Value(console, "get /Vehicle VehicleModeChanger StackMesh").size(), 30u)
        << "20 slots and the upgrade's 10";
    EXPECT_TRUE(console.Ask("active /UpgradedWagon").value("activeSelf", false));
    EXPECT_EQ(Value(console, "get /Vehicle/BreakMode VehicleFunctions BreakPower"), before["breakPower"]);
    EXPECT_EQ(console.Quit(), 0);
}

}  // namespace
