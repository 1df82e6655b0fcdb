/*
 * Sets up a standing bank with money in its store, lets the bot play for 130 seconds and then
 * reopens the same save. The first console's readings of money, upgrade levels and store are kept
 * in locals and compared with the live objects of the second. Between the two runs, the journals
 * must show a video watched for double money and upgrades bought in both ways.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "e2e/AppRunner.h"

using namespace wy::e2e;

namespace {

class Money : public App {
protected:
    fs::path save() { return dir / "save"; }
    const std::string bank = "/World/Base/Economy/Bank";
};

// The bank stands (its building's parts come from pouring, which this run skips; its completion shows the
// upgrade pad), starts full and earns;
// the bot collects, answers the pop-up both ways and buys upgrades for money and for a video. Money,
// the bank's levels and its store are saved and come back after a restart.
TEST_F(Money, TheBotCollectsFromTheBankAndARestartKeepsMoneyLevelsAndStore) {
    int money = 0, capacityLevel = 0, incomeLevel = 0, store = 0;
    {
        ConsoleProcess console(SaveArgs(), dir / "console.err");
        // The stored count is set before the first step, while the object fields are set after it.
        // Each command must be accepted, since the later checks rely on all of them.
        const std::vector<std::string> setUp = {
            "prefs set BankCurrentMoneyCount 60", "step 1",
            "set " + bank + "/Building TargetBuildingParted IsCompleted true",
            "set /GameController GameController ShowPopUpTime 5"};
        for (const std::string& set : setUp) ASSERT_TRUE(console.Ask(set).value("ok", false)) << set;
        ASSERT_TRUE(console.Ask("active " + bank + "/UpgradePad true").value("activeSelf", false));
        json run = console.Ask("autoplay 130");
        std::string lines = run.dump();
        EXPECT_NE(lines.find("bonus pop-up: watched a video for double"), std::string::npos) << lines;
        EXPECT_NE(lines.find("bonus pop-up: declined"), std::string::npos) << lines;
        // The saved amount and the live field must already agree here, so a difference after the
        // restart points to loading rather than saving.
        money = Value(console, "prefs get Money").get<int>();
        EXPECT_GT(money, 0);
        EXPECT_EQ(Value(console, "get /GameController GameController InGameCurrency").get<int>(), money);
        capacityLevel = Value(console, "prefs get BankCapacityLevel").get<int>();
        incomeLevel = Value(console, "prefs get BankIncomeRateLevel").get<int>();
        // The sum must reach 2, for example 1 and 1 or 2 and 0; a single level is not enough.
        EXPECT_GT(capacityLevel + incomeLevel, 1) << "bought for money and for a video";
        store = Value(console, "prefs get BankCurrentMoneyCount").get<int>();
        EXPECT_GT(store, 0) << "the bank went on earning";
        EXPECT_EQ(console.Quit(), 0);
    }
    EXPECT_GE(DesignEvents(save(), "reward_video_completed:doubleMoney"), 1u);
    size_t rewardGameEvents = 0;
    // The counter is needed because the check inside the loop would pass unnoticed if no such
    // event had been journalled.
    for (const json& e : Journal(save(), "kit", "LogEvent"))
        if (e["args"]["name"] == "reward_video_completed") {
            ++rewardGameEvents;
            EXPECT_EQ(e["args"]["params"]["doubleMoney"], 1);
        }
    EXPECT_GE(rewardGameEvents, 1u);
    // Which upgrade the bot picks is left open, so the counts are added: 0 for capacity and 1 for
    // interest rate passes.
    EXPECT_GE(DesignEvents(save(), "bank_capacity_upgraded:currency") +
                  DesignEvents(save(), "bank_interest_rate_upgraded:currency"),
              1u);
    EXPECT_GE(DesignEvents(save(), "bank_capacity_upgraded:reward") +
                  DesignEvents(save(), "bank_interest_rate_upgraded:reward"),
              1u);

    ConsoleProcess console(SaveArgs(), dir / "console.err");
    // Only two steps run before the readings, because the checks want exact equality and the bank
    // goes on earning during play.
    console.Ask("step 2");
    EXPECT_EQ(Value(console, "get /GameController GameController InGameCurrency").get<int>(), money);
    EXPECT_EQ(Value(console, "get /Canvas/Money/Count UIText text").get<std::string>(),
              std::to_string(money));
    EXPECT_EQ(Value(console, "get " + bank + " BankControl capacityLevel").get<int>(), capacityLevel);
    EXPECT_EQ(Value(console, "get " + bank + " BankControl incomeRateLevel").get<int>(), incomeLevel);
    EXPECT_EQ(Value(console, "get " + bank + " BankControl _currentMoneyCount").get<int>(), store);
}

}  // namespace
