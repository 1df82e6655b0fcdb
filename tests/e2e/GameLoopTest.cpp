/*
 * Lets the game's bot play and checks the results in the printed output, in the journals under the
 * save folder and in the object state a console reports. Within a test, successive runs share one
 * save, so progress seen in a later run has to have come through that save. The first test
 * finishes level 0, notes partial progress on level 1 and compares it after a restart. The second
 * stops with a parcel two thirds down, reopens the game and plays on until the parcel's site
 * appears.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "e2e/AppRunner.h"

using namespace wy::e2e;

namespace {

// With position 0, rfind can match only at the start of the id, so
// "building_collapsed:house_small" also accepts ids with more text after it. Entries with a
// "dropped" argument do not count, and a journal with no entries gives false.
bool HasDesignEvent(const fs::path& save, const std::string& prefix) {
    for (const json& e : Journal(save, "analytics", "NewDesignEvent"))
        if (e["args"]["eventId"].get<std::string>().rfind(prefix, 0) == 0 && !e["args"].contains("dropped"))
            return true;
    return false;
}

class GameLoop : public App {
protected:
    fs::path save() { return dir / "save"; }
    std::string Args() { return SaveArgs(); }
};

// Level 0 played by the bot through input alone, then the same save carries on in later runs.
TEST_F(GameLoop, BotCompletesLevelZeroAndTheSaveCarriesOn) {
    Result r = Run("--headless --autoplay --until-level 1 --seconds 600 " + Args());
    // A failed run ends the test here, because the journals and both consoles below depend on the
    // save it leaves.
    ASSERT_EQ(r.exitCode, 0) << r.out << r.err;
    EXPECT_NE(r.out.find(" s: building collapsed:"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" s: site completed: Cottage"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" s: level moved on: 0 -> 1"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("bot: summary:"), std::string::npos) << r.out;

    auto gameEvents = Journal(save(), "kit", "LogEvent");
    EXPECT_TRUE(std::any_of(gameEvents.begin(), gameEvents.end(), [](const json& e) {
        return e["args"]["name"] == "building_collapsed" && e["args"]["params"].contains("buildingName");
    }));
    EXPECT_TRUE(HasDesignEvent(save(), "building_collapsed:house_small"));
    EXPECT_TRUE(HasDesignEvent(save(), "BuildAreaCompleted:0:Cottage"));
    EXPECT_TRUE(HasDesignEvent(save(), "BuildAreaCompleted:0:Villa"));
    EXPECT_TRUE(HasDesignEvent(save(), "LetsGoButtonClicked"));
    std::vector<std::string> progression;
    // The list is compared whole and in journal order, so a repeated start or a missing completion
    // fails as well. "Start Level_1" belongs to it because the new level's start is recorded
    // before the run stops at level 1.
    for (const json& e : Journal(save(), "analytics", "NewProgressionEvent")) {
        EXPECT_FALSE(e["args"].contains("dropped")) << e.dump();
        EXPECT_EQ(e["args"]["progression2"], "Level_Progress");
        progression.push_back(e["args"]["status"].get<std::string>() + " " +
                              e["args"]["progression1"].get<std::string>());
    }
    EXPECT_EQ(progression, (std::vector<std::string>{"Start Level_0", "Complete Level_0", "Start Level_1"}));

    // A while on level 1, then note what it saved.
    json before;
    {
        // The block destroys this console before the next one opens the same save and the same
        // console.err.
        ConsoleProcess console(Args(), dir / "console.err");
        // Until the first building is down, while the stack still has room to add to (how soon that is
        // depends on the breaker's bought power and the bot's errands in the base).
        for (int i = 0; i < 60; ++i) {
            // Play advances one second at a time, 60 at most, so it halts within a second of the
            // first collapse. If none falls, the loop just runs out and the check after the block
            // reports it.
            ASSERT_TRUE(console.Ask("autoplay 1").value("ok", false));
            json down = Value(console, "get /Level_1/ParcelA DemolishParcel completedBuildings");
            if (down.is_array() && std::find(down.begin(), down.end(), true) != down.end()) break;
        }
        // These three are read with no play in between, so they describe a single moment and can
        // be compared together after the restart.
        before["parcel"] = Value(console, "get /Level_1/ParcelA DemolishParcel completedBuildings");
        before["bricks"] = Value(console, "get /Level_1/Sites/Cottage BuildArea currentBricks");
        before["carried"] = Value(console, "get /Vehicle StackControl brickCount");
        EXPECT_EQ(console.Quit(), 0);
    }
    ASSERT_TRUE(before["parcel"].is_array());
    EXPECT_TRUE(std::find(before["parcel"].begin(), before["parcel"].end(), true) != before["parcel"].end())
        << "the bot brought something down on level 1 first";

    // A restart: the level, the parcel and the site come back as saved, the stack from the counts.
    ConsoleProcess console(Args(), dir / "console.err");
    // The counts go in before the first step asked of this console, so that the stack is built
    // with them.
    console.Ask("prefs set PlayerCementCount 2");
    console.Ask("prefs set PlayerWoodCount 1");
    console.Ask("step 2");
    EXPECT_EQ(Value(console, "get /LevelManager LevelManager currentLevelIndex"), 1);
    EXPECT_EQ(Value(console, "get /Level_1/ParcelA DemolishParcel completedBuildings"), before["parcel"]);
    EXPECT_EQ(Value(console, "get /Level_1/Sites/Cottage BuildArea currentBricks"), before["bricks"]);
    json buildings = Value(console, "get /Level_1/ParcelA DemolishParcel buildingList");
    // The two lists run in parallel: a building whose entry in completedBuildings is true must be
    // inactive, and one whose entry is false must be active.
    for (size_t i = 0; i < buildings.size(); ++i)
        EXPECT_EQ(console.Ask("active " + buildings[i].get<std::string>()).value("activeSelf", false),
                  !before["parcel"][i].get<bool>())
            << buildings[i];
    json items = Value(console, "get /Vehicle StackControl collectedItems");
    int bricks = before["carried"].get<int>();
    // The 3 is the two cement and one wood set above. With 5 bricks carried there are 8 items: 0
    // to 4 are Brick, 5 and 6 Cement, and 7 Wood.
    ASSERT_EQ(items.size(), size_t(bricks + 3));
    for (size_t i = 0; i < items.size(); ++i) {
        std::string want = i < size_t(bricks) ? "Brick" : i < size_t(bricks + 2) ? "Cement" : "Wood";
        EXPECT_NE(items[i].get<std::string>().find(want), std::string::npos) << i << ": " << items[i];
    }
}

// Two buildings of a three-building parcel down, the game closed and opened again.
TEST_F(GameLoop, RestartMidLevelResumesTheParcel) {
    const std::string parcel = "/Level_0/ParcelB";
    {
        ConsoleProcess console(Args(), dir / "console.err");
        int down = 0;
        // Quarter-second slices, 100 seconds in all, are meant to catch the count at exactly 2. A
        // jump from 1 to 3 within one slice would fail the assert below, as would running out of
        // time.
        for (int i = 0; i < 400 && down < 2; ++i) {
            ASSERT_TRUE(console.Ask("autoplay 0.25").value("ok", false));
            down = Value(console, "get " + parcel + " DemolishParcel completedCount").get<int>();
        }
        ASSERT_EQ(down, 2);
        EXPECT_EQ(console.Quit(), 0);
    }
    ConsoleProcess console(Args(), dir / "console.err");
    console.Ask("step 2");
    json buildings = Value(console, "get " + parcel + " DemolishParcel buildingList");
    ASSERT_EQ(buildings.size(), 3u);
    int shown = 0;
    // Each activeSelf adds 0 or 1, so two fallen buildings out of three leave a sum of 1.
    for (const json& b : buildings)
        shown += console.Ask("active " + b.get<std::string>()).value("activeSelf", false);
    EXPECT_EQ(shown, 1);
    EXPECT_FALSE(console.Ask("active /Level_0/Sites/Villa").value("activeSelf", true));
    // The wait ends on the site becoming active rather than on the count, so the count of 3
    // checked next is a separate finding and not the loop's own condition.
    for (int i = 0; i < 400 && !console.Ask("active /Level_0/Sites/Villa").value("activeSelf", false); ++i)
        ASSERT_TRUE(console.Ask("autoplay 0.25").value("ok", false));
    EXPECT_EQ(Value(console, "get " + parcel + " DemolishParcel completedCount"), 3);
    EXPECT_TRUE(console.Ask("active /Level_0/Sites/Villa").value("activeSelf", false))
        << "the third opens the site";
}

}  // namespace
