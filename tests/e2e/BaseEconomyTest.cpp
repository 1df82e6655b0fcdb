#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/AppRunner.h"

using namespace wy::e2e;

namespace {

size_t DesignEvents(const fs::path& save, const std::string& prefix) {
    size_t n = 0;
    for (const json& e : Journal(save, "analytics", "NewDesignEvent"))
        if (e["args"]["eventId"].get<std::string>().rfind(prefix, 0) == 0) ++n;
    return n;
}

json Value(ConsoleProcess& console, const std::string& command) {
    json answer = console.Ask(command);
    EXPECT_TRUE(answer.contains("value")) << command << " -> " << answer.dump();
    return answer.value("value", json());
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
    EXPECT_FALSE(Journal(save(), "ads", "ShowInterstitial").empty());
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

}  // namespace
