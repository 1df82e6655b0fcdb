/*
 * Checks the bank from earning to upgrading: units build up in a store once its building is
 * completed, are saved as they come, and stop at the capacity. MoneyWorld starts each test from
 * given saved values, so levels, store and money can be set without playing up to them. The first
 * tests step time and watch the store; the panel test drives onto the pad, presses the real
 * buttons and steers the ad service by hand to separate a watched video from one closed early.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "money/MoneyWorld.h"
#include "platform/services/Journal.h"
#include "platform/ui/Button.h"

namespace game {
namespace {

using test::MoneyWorld;

// Capacity grows by the base amount a level; the income rate is level + 1 units a second, each unit
// after a whole interval (the part of a frame beyond it is dropped, so a little under the rate).
TEST(Bank, CapacityAndIncomeFollowTheirLevels) {
    struct Case {
        int capacityLevel, incomeRateLevel;
        int capacity;
        int minIn10s, maxIn10s;
    };
    // Level 2 holds 100 * (2 + 1) = 300, and income level 3 gives 4 units a second, at most 40 in
    // 10 s. The minimum is a tenth lower to allow for the dropped parts of frames.
    const std::vector<Case> cases = {{0, 0, 100, 9, 10}, {1, 1, 200, 18, 20}, {2, 3, 300, 36, 40}};
    for (const auto& c : cases) {
        SCOPED_TRACE("levels " + std::to_string(c.capacityLevel) + ", " + std::to_string(c.incomeRateLevel));
        MoneyWorld w({{"BankCapacityLevel", c.capacityLevel}, {"BankIncomeRateLevel", c.incomeRateLevel}});
        EXPECT_EQ(w.bank->_moneyCapacity, c.capacity);
        EXPECT_EQ(w.bank->_moneyCollectedText->text, "0/" + std::to_string(c.capacity));
        // The time before completion must not be paid later either: the maximum below covers just
        // the ten seconds after it.
        w.world.StepSeconds(5.f);
        EXPECT_EQ(w.bank->_currentMoneyCount, 0) << "nothing before the building stands";
        w.building->IsCompleted = true;
        w.world.StepSeconds(10.f);
        EXPECT_GE(w.bank->_currentMoneyCount, c.minIn10s);
        EXPECT_LE(w.bank->_currentMoneyCount, c.maxIn10s);
        EXPECT_EQ(w.SavedStore(), w.bank->_currentMoneyCount) << "each unit is saved";
    }
}

// The pick-up shows from half the capacity on; a full store stops until the capacity grows.
TEST(Bank, PickupShowsFromItsShareAndAFullStoreWaitsForMoreCapacity) {
    MoneyWorld w({{"BankCurrentMoneyCount", 48}, {"BankIncomeRateLevel", 3}});
    EXPECT_FALSE(w.Active("/Bank/Pickup"));
    w.building->IsCompleted = true;
    // Stops on the frame that reaches 49, so the pick-up is seen on both sides of its limit of 50.
    w.StepUntil([&] { return w.bank->_currentMoneyCount == 49; });
    EXPECT_FALSE(w.Active("/Bank/Pickup"));
    w.StepUntil([&] { return w.bank->_currentMoneyCount == 50; });
    EXPECT_TRUE(w.Active("/Bank/Pickup"));

    w.StepUntil([&] { return w.bank->_currentMoneyCount == 100; });
    // At 4 units a second, three seconds would add about 12 if a full store did not stop the
    // income.
    w.world.StepSeconds(3.f);
    EXPECT_EQ(w.bank->_currentMoneyCount, 100);
    EXPECT_EQ(w.bank->_moneyCollectedText->text, "100/100");
    // Called directly on the bank, so no money is needed; the label has to follow without waiting
    // for the next unit.
    w.bank->UpgradeBankCapacity();
    EXPECT_EQ(w.bank->_moneyCollectedText->text, "100/200");
    w.world.StepSeconds(1.f);
    EXPECT_GT(w.bank->_currentMoneyCount, 100);
    EXPECT_TRUE(w.Active("/Bank/Pickup")) << "still at least half of 200";

    // Starts again from the saved values: capacity level 1 comes from the upgrade above, rate
    // level 3 from the values given at the start.
    w.Restart();
    EXPECT_EQ(w.bank->capacityLevel, 1);
    EXPECT_EQ(w.bank->incomeRateLevel, 3);
    EXPECT_EQ(w.bank->_currentMoneyCount, w.SavedStore());
    EXPECT_GT(w.SavedStore(), 100);
}

// A damaged store never pays more than the bank holds.
TEST(Bank, ASavedStoreBeyondTheCapacityReadsAsFull) {
    // Both values are out of range: level -3 reads as 0, which gives a capacity of 100, and the
    // store of 5000 is then cut to that.
    MoneyWorld w({{"BankCurrentMoneyCount", 5000}, {"BankCapacityLevel", -3}});
    EXPECT_EQ(w.bank->capacityLevel, 0);
    EXPECT_EQ(w.bank->_currentMoneyCount, 100);
}

size_t DesignEvents(const std::string& id) {
    size_t n = 0;
    for (const auto& e : wy::Journal::Find("analytics", "NewDesignEvent")) n += e["args"]["eventId"] == id;
    return n;
}

wy::Button* ButtonAt(MoneyWorld& w, const std::string& name) {
    // The name must be an object under the panel's window, since the result of Find is used
    // unchecked.
    return w.world.scene().Find("/Canvas/BankPanel/Window/" + name)->GetComponent<wy::Button>();
}

// The pad shows the panel; money buys what it covers at the price shown; a video buys only when it
// was watched to the end.
TEST(Bank, UpgradePanelSellsForMoneyAtThePriceShownAndForAWatchedVideo) {
    // 45 pays for either upgrade (30 or 40) but not both: the first leaves 15, below the next
    // prices of 50 and 40.
    MoneyWorld w({{"Money", 45}});
    w.vehicle->transform()->SetPosition(w.world.scene().Find("/Bank/UpgradePad")->transform()->position());
    w.world.Step(2);
    ASSERT_TRUE(w.Active("/Canvas/BankPanel"));
    // The panel counts from one, so stored level 0 is shown as LVL1.
    EXPECT_EQ(w.panel->capacityLevelText->text, "LVL1");
    EXPECT_EQ(w.panel->capacityUpgradeCost->text, "30");
    EXPECT_EQ(w.panel->incomeRateUpgradeCost->text, "40");
    EXPECT_TRUE(ButtonAt(w, "CapacityBuy")->interactable);
    EXPECT_TRUE(ButtonAt(w, "RateBuy")->interactable);
    EXPECT_FALSE(ButtonAt(w, "CapacityVideo")->interactable) << "no video loaded yet";

    ASSERT_TRUE(w.world.Press("/Canvas/BankPanel/Window/CapacityBuy"));
    EXPECT_EQ(w.Money(), 15);
    EXPECT_EQ(wy::Prefs::GetInt("BankCapacityLevel"), 1);
    EXPECT_EQ(w.bank->_moneyCapacity, 200);
    EXPECT_EQ(w.panel->capacityLevelText->text, "LVL2");
    EXPECT_EQ(w.panel->capacityUpgradeCost->text, "50");
    EXPECT_FALSE(ButtonAt(w, "CapacityBuy")->interactable);
    EXPECT_FALSE(ButtonAt(w, "RateBuy")->interactable);
    EXPECT_EQ(DesignEvents("bank_capacity_upgraded:currency"), 1u);
    // A press the button's state no longer allows buys nothing.
    ButtonAt(w, "RateBuy")->interactable = true;
    ASSERT_TRUE(w.world.Press("/Canvas/BankPanel/Window/RateBuy"));
    EXPECT_EQ(w.Money(), 15);
    EXPECT_EQ(w.bank->incomeRateLevel, 0);

    w.StepUntil([&] { return ButtonAt(w, "RateVideo")->interactable; });
    // With this set, the video stays open until the test calls Close or Finish, so the test
    // decides how it ends.
    wy::AdService::SetClosedByPlayer(true);
    ASSERT_TRUE(w.world.Press("/Canvas/BankPanel/Window/RateVideo"));
    w.world.StepSeconds(1.f);
    ASSERT_TRUE(wy::AdService::Close());
    w.world.Step(2);
    EXPECT_EQ(w.bank->incomeRateLevel, 0) << "closed before its end: no reward";
    // The closed video is used up, so the button is available again only when another has loaded.
    w.StepUntil([&] { return ButtonAt(w, "RateVideo")->interactable; });
    ASSERT_TRUE(w.world.Press("/Canvas/BankPanel/Window/RateVideo"));
    w.world.Step();
    ASSERT_TRUE(wy::AdService::Finish());
    w.world.Step(2);
    // The setting belongs to the service and not to this world, so it is put back for later tests.
    wy::AdService::SetClosedByPlayer(false);
    EXPECT_EQ(w.bank->incomeRateLevel, 1);
    // Income level 1 gives 2 units a second, hence one every 0.5 s.
    EXPECT_FLOAT_EQ(w.bank->_moneyGiveInterval, 0.5f);
    EXPECT_EQ(w.panel->incomeRateLevelText->text, "LVL2");
    EXPECT_EQ(DesignEvents("bank_interest_rate_upgraded:reward"), 1u);
    EXPECT_EQ(w.Money(), 15);

    w.vehicle->transform()->SetPosition(wy::Vec3(0.f, 0.f, -40.f));
    w.world.Step(2);
    EXPECT_FALSE(w.Active("/Canvas/BankPanel"));
}

}  // namespace
}  // namespace game
