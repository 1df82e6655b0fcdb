#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "money/MoneyWorld.h"
#include "platform/physics/Collider.h"
#include "platform/services/Journal.h"

namespace game {
namespace {

using test::MoneyWorld;

size_t DesignEvents(const std::string& id) {
    size_t n = 0;
    for (const auto& e : wy::Journal::Find("analytics", "NewDesignEvent")) n += e["args"]["eventId"] == id;
    return n;
}

// The player's answers to an open pop-up, each played through the ad manager and the ad service.
void Answer(MoneyWorld& w, const std::string& answer) {
    if (answer == "decline") {
        ASSERT_TRUE(w.world.Press("/Canvas/PopUp/NoThanks"));
    } else if (answer == "watch") {  // the headless video plays to its end
        w.StepUntil([] { return wy::AdService::IsRewardedReady(); });
        ASSERT_TRUE(w.world.Press("/Canvas/PopUp/Double"));
        w.StepUntil([] { return wy::AdService::Showing() == nullptr; });
    } else if (answer == "close early") {  // the overlay's close button before the countdown ends
        w.StepUntil([] { return wy::AdService::IsRewardedReady(); });
        wy::AdService::SetClosedByPlayer(true);
        ASSERT_TRUE(w.world.Press("/Canvas/PopUp/Double"));
        w.world.StepSeconds(1.f);
        ASSERT_TRUE(wy::AdService::Close());
        wy::AdService::SetClosedByPlayer(false);
    }
    w.world.Step(2);
}

// A collection of 60 while the pop-up is due: the answer decides what is paid, once, and until then
// the bank's save keeps the 60.
TEST(BonusPopUp, TheAnswerPaysOnceAndTheBankKeepsTheMoneyUntilThen) {
    struct Case {
        const char* name;
        std::vector<std::string> answers;
        int paid;
        bool lateRewardBefore = false;  // a reward flag left over from an earlier video
    };
    const std::vector<Case> cases = {
        {"watched to the end", {"watch"}, 120},
        {"declined", {"decline"}, 60},
        {"video closed early, then declined", {"close early", "decline"}, 60},
        {"video closed early, then watched", {"close early", "watch"}, 120},
        {"a late reward from before it opened, then declined", {"decline"}, 60, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MoneyWorld w({{"BankCurrentMoneyCount", 60}});
        w.world.StepSeconds(10.1f);
        ASSERT_TRUE(w.controller->CanShowPopUp);
        w.controller->IsRewardedClicked = c.lateRewardBefore;
        w.Visit("/Bank/Pickup");
        ASSERT_TRUE(w.Active("/Canvas/PopUp"));
        EXPECT_EQ(w.controller->MoneyAddedText->text, "60");
        EXPECT_TRUE(w.bank->StopCounting);
        for (size_t i = 0; i < c.answers.size(); ++i) {
            EXPECT_EQ(w.Money(), 0) << "nothing paid before the answer";
            EXPECT_EQ(w.SavedStore(), 60) << "the money waits in the bank's save";
            Answer(w, c.answers[i]);
            if (i + 1 < c.answers.size()) {
                EXPECT_TRUE(w.Active("/Canvas/PopUp")) << "no reward: it stays open";
            }
        }
        EXPECT_FALSE(w.Active("/Canvas/PopUp"));
        EXPECT_EQ(w.Money(), c.paid);
        EXPECT_EQ(w.controller->InGameCurrency, c.paid);
        EXPECT_EQ(w.controller->CurrencyText->text, std::to_string(c.paid));
        EXPECT_EQ(w.SavedStore(), 0);
        EXPECT_EQ(w.bank->MoneyEarnedText->text, std::to_string(c.paid));
        EXPECT_FALSE(w.controller->CanShowPopUp) << "the next pop-up waits its time again";
        EXPECT_FALSE(w.bank->StopCounting);
        const size_t rewards = c.paid == 120 ? 1 : 0;
        EXPECT_EQ(DesignEvents("reward_video_completed:doubleMoney"), rewards);
        auto games = wy::Journal::Find("kit", "LogEvent");
        size_t rewardGames = 0;
        for (const auto& e : games)
            if (e["args"]["name"] == "reward_video_completed") {
                ++rewardGames;
                EXPECT_EQ(e["args"]["params"]["doubleMoney"], 1);
            }
        EXPECT_EQ(rewardGames, rewards);
    }
}

// Closing the game with the pop-up open loses nothing: the bank has the money again next time.
TEST(BonusPopUp, MoneyOfAnUnansweredPopUpIsInTheBankAfterARestart) {
    MoneyWorld w({{"BankCurrentMoneyCount", 60}});
    w.world.StepSeconds(10.1f);
    w.Visit("/Bank/Pickup");
    ASSERT_TRUE(w.Active("/Canvas/PopUp"));
    w.Restart();
    EXPECT_EQ(w.Money(), 0);
    EXPECT_EQ(w.bank->_currentMoneyCount, 60);
    EXPECT_TRUE(w.Active("/Bank/Pickup"));
    w.Visit("/Bank/Pickup");  // no pop-up due yet: paid at once
    EXPECT_FALSE(w.Active("/Canvas/PopUp"));
    EXPECT_EQ(w.Money(), 60);
    EXPECT_EQ(w.SavedStore(), 0);
}

// Before the pop-up is due a collection pays at once; the pick-up takes the vehicle again 3 s later.
TEST(BonusPopUp, ACollectionBeforeThePopUpIsDuePaysAtOnceAndReopensThePickupAfterThreeSeconds) {
    MoneyWorld w({{"BankCurrentMoneyCount", 70}, {"Money", 5}});
    EXPECT_EQ(w.controller->CurrencyText->text, "5");
    w.Visit("/Bank/Pickup", 0.05f);
    EXPECT_FALSE(w.Active("/Canvas/PopUp"));
    EXPECT_EQ(w.Money(), 75);
    EXPECT_EQ(w.SavedStore(), 0);
    EXPECT_TRUE(w.Active("/Bank/Earned"));
    auto* volume = w.world.scene().Find("/Bank/Pickup")->GetComponent<wy::Collider>();
    w.world.StepSeconds(2.8f);
    EXPECT_FALSE(volume->enabled());
    w.world.StepSeconds(0.2f);
    EXPECT_TRUE(volume->enabled());
    w.world.StepSeconds(1.f);
    EXPECT_FALSE(w.Active("/Bank/Earned")) << "the floating amount has ended";

    w.controller->LostMoney(100);
    EXPECT_EQ(w.Money(), 0);
    EXPECT_EQ(w.controller->CurrencyText->text, "0");
}

}  // namespace
}  // namespace game
