#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/AppRunner.h"

using namespace wy::e2e;

namespace {

// Whether the design event starting with `prefix` asked for an interstitial on the spot: the journal's
// next line is the ad manager's request, at the same game time, and a ready ad is shown soon after.
bool InterstitialAskedRightAfter(const fs::path& save, const std::string& prefix) {
    const std::vector<json> lines = JsonLines(Slurp(save / "analytics.jsonl"));
    for (size_t i = 0; i + 1 < lines.size(); ++i) {
        const json& event = lines[i];
        if (event["op"] != "NewDesignEvent" ||
            event["args"]["eventId"].get<std::string>().rfind(prefix, 0) != 0)
            continue;
        const json& ask = lines[i + 1];
        if (ask["sdk"] != "ads" || ask["op"] != "IsInterstitialReady" || ask["time"] != event["time"])
            continue;
        // Pacing may refuse it (another ad came shortly before); a refusal says why.
        if (!ask["args"]["result"].get<bool>()) return ask["args"].contains("why");
        for (size_t j = i + 2; j < lines.size(); ++j)
            if (lines[j]["sdk"] == "ads" && lines[j]["op"] == "ShowInterstitial")
                return lines[j]["time"].get<double>() - event["time"].get<double>() < 2.0;
    }
    return false;
}

class BaseEconomy : public App {
protected:
    fs::path save() { return dir / "save"; }
};

// A fresh save: the bot sells bricks for gold, buys the cement factory, stashes bricks and completes
// level 2, whose sites ask for cement.
TEST_F(BaseEconomy, TheBotBuysAFactoryAndCompletesSitesNeedingItsMaterial) {
    Result r = Run("--headless --autoplay --until-level 3 --seconds 900 " + SaveArgs());
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find(" s: base: sell"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" s: factory bought: CementFactoryPad"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" bricks at CementFactory"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" s: site completed: Market (Level_2)"), std::string::npos) << r.out;
    EXPECT_EQ(DesignEvents(save(), "FactoryPurchased:"), 1u);
    EXPECT_EQ(DesignEvents(save(), "BuildAreaCompleted:2:Market"), 1u);
    EXPECT_TRUE(InterstitialAskedRightAfter(save(), "FactoryPurchased:"));
}

// The whole campaign from a fresh save: every factory bought, upgrades paid at the factories, the drill
// and the upgrade centre (whose level the last fortress needs), and round to the first level again,
// meeting every feature of the game that play can reach on the way.
TEST_F(BaseEconomy, TheBotPlaysAFreshSaveThroughAllEightLevels) {
    Result r = Run("--headless --autoplay --until-level 8 --seconds 2400 " + SaveArgs());
    ASSERT_EQ(r.exitCode, 0) << r.out.substr(r.out.size() > 4000 ? r.out.size() - 4000 : 0) << r.err;
    EXPECT_NE(r.out.find(" s: level moved on: 7 -> 0"), std::string::npos);
    for (const char* line :
         {" s: factory bought: CementFactoryPad", " s: factory bought: GrassFactoryPad",
          " s: factory bought: SawmillPad", " s: factory upgraded: ", " s: drill upgraded: level 1",
          " s: upgrade centre: level 3", " bricks at Sawmill"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line;
    EXPECT_EQ(DesignEvents(save(), "FactoryPurchased:"), 3u);
    EXPECT_GE(DesignEvents(save(), "FactoryUpgraded:"), 1u);
    EXPECT_GE(DesignEvents(save(), "DrillUpgraded:Drill:DrillLevel_1"), 1u);
    EXPECT_GE(DesignEvents(save(), "VehicleUpgraded:"), 3u);
    EXPECT_EQ(DesignEvents(save(), "BuildAreaCompleted:7:"), 3u);
    EXPECT_TRUE(InterstitialAskedRightAfter(save(), "FactoryPurchased:"));

    // The rest of the game's features that play reaches, each met on the way (the README's table).
    const struct {
        const char* feature;
        const char* line;
    } met[] = {{"the reward card at a level's end", " s: reward: "},
               {"a rock spawner", " s: rock broken: "},
               {"the bank built from rubble", "part-built building completed: bank"},
               {"a part-built building on a level", "part-built building completed: workshop"},
               {"the ravine's bridge", " s: wagon: bridge built"},
               {"the rubble exchange", " s: wagon: sold rubble at the exchange"},
               {"the bonus pop-up taken", " s: bonus pop-up: watched a video for double"},
               {"the bonus pop-up declined", " s: bonus pop-up: declined"},
               {"a bank upgrade", " s: bank upgrade: "},
               {"the vehicle's power upgrade", " s: wagon: bought a power upgrade"},
               {"the wagon upgrade", "for the wagon upgrade"}};
    for (const auto& m : met) EXPECT_NE(r.out.find(m.line), std::string::npos) << m.feature;
    EXPECT_NE(Slurp(save() / "log.txt").find("ACTIVATING OBJECT"), std::string::npos) << "the robot arms";
    ConsoleProcess console(SaveArgs(), dir / "console.err");
    EXPECT_EQ(Value(console, "prefs get TutorialCompleted"), 1) << "the tutorial ran to its end";
}

// The game closed in the middle of production: the factory comes back with its level, and every brick
// is either still stashed or a product on the depot; the drill's pile comes back; the pad paid in full
// completes silently.
TEST_F(BaseEconomy, ARestartInTheMiddleOfProductionKeepsEveryBrickAndBuysNothingTwice) {
    const std::string factory = "/World/Base/Economy/CementFactory";
    {
        ConsoleProcess console(SaveArgs(), dir / "console.err");
        for (const char* set : {"prefs set CurrentLevelIndex 1", "prefs set CementFactoryPad_CurrentGold 30",
                                "prefs set CementFactory_level 1", "prefs set CementFactory_stashed 9",
                                "prefs set CementFactory_produced 2", "prefs set Drill_produced 5"})
            ASSERT_TRUE(console.Ask(set).value("ok", false)) << set;
        console.Ask("seconds 4");
        EXPECT_EQ(Value(console, "get " + factory + " FactoryScript factoryLevel"), 1);
        EXPECT_EQ(Value(console, "get " + factory + " FactoryScript stashCapacity"), 18);
        EXPECT_EQ(console.Quit(), 0);
    }
    EXPECT_EQ(DesignEvents(save(), "FactoryPurchased:"), 0u) << "a pad paid in an earlier run buys silently";

    ConsoleProcess console(SaveArgs(), dir / "console.err");
    const int stashed = Value(console, "prefs get CementFactory_stashed").get<int>();
    const int produced = Value(console, "prefs get CementFactory_produced").get<int>();
    EXPECT_EQ(stashed + produced, 11) << "no brick lost on the belts";
    EXPECT_GT(produced, 2) << "production ran";
    console.Ask("seconds 0.7");
    EXPECT_EQ(Value(console, "get " + factory + " FactoryScript generatedMaterials").size(),
              size_t(produced));
    EXPECT_TRUE(console.Ask("active " + factory).value("activeSelf", false));
    EXPECT_FALSE(console.Ask("active /World/Base/Economy/CementFactoryPad").value("activeSelf", true));
    EXPECT_GE(Value(console, "get /World/Base/Economy/Drill DrillControl generatedMaterials").size(), 5u);
}

// A factory bought during play is solid at once, and the drill always is: pushed at either, level with
// its middle, the vehicle stops at its wall (sliding along it a little) instead of passing through.
TEST_F(BaseEconomy, TheVehicleCannotDriveThroughAFactoryOrTheDrill) {
    ConsoleProcess console(SaveArgs(), dir / "console.err");
    ASSERT_TRUE(console.Ask("prefs set CurrentLevelIndex 1").value("ok", false));
    console.Ask("seconds 4");
    // The development key's 35 gold buys the pad (30).
    for (const char* key : {"key down G", "step 1", "key up G", "step 1"}) console.Ask(key);
    auto drive = [&](double x, double y, double seconds) {
        console.Ask("joystick " + std::to_string(x) + " " + std::to_string(y));
        console.Ask("seconds " + std::to_string(seconds));
        console.Ask("joystick release");
        console.Ask("step 1");  // the finger is up before the next one comes down
    };
    auto position = [&] { return Value(console, "get /Vehicle Transform position"); };
    // From (0, -12) onto the cement factory's pad at (-6.7, -17.2): it is paid and the factory grows.
    drive(-0.79, -0.61, 1.2);
    console.Ask("seconds 2");
    ASSERT_TRUE(console.Ask("active /World/Base/Economy/CementFactory").value("activeSelf", false))
        << position().dump();
    // Level with the factory's middle (z -15; its walls at x -14.5 to -10.5), then west into it.
    drive(0, 1, 0.3);
    drive(-1, 0, 2.0);
    json at = position();
    EXPECT_NEAR(at[2].get<double>(), -15.0, 1.4) << "no longer level with the factory: " << at.dump();
    EXPECT_GT(at[0].get<double>(), -10.5) << "inside the cement factory: " << at.dump();
    // The drill stands at (-13, -6), its walls at x -14.5 to -11.5.
    drive(1, 0, 2.0 / 7.0);
    drive(0, 1, 9.0 / 7.0);
    drive(-1, 0, 1.5);
    at = position();
    EXPECT_NEAR(at[2].get<double>(), -6.0, 1.4) << "no longer level with the drill: " << at.dump();
    EXPECT_GT(at[0].get<double>(), -11.5) << "inside the drill: " << at.dump();
}

}  // namespace
