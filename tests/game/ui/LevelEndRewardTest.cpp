/*
 * Plays the shipped scene to its level-end reward and checks when the panel opens, what each
 * button stores and what survives a restart. RewardWorld loads the scene, completes the level by
 * hand and looks up the live objects; the tests step time past the opening delay and the counter
 * before pressing. Progress, the item and the mark that a level has paid are written when a button
 * is pressed, so a panel left unanswered is offered again.
 */
#include <string>

#include <gtest/gtest.h>

#include "game/core/Level.h"
#include "game/core/LevelManager.h"
#include "game/core/PlayerPrefKeys.h"
#include "game/core/ProgressController.h"
#include "game/money/GameController.h"
#include "game/ui/LevelEndReward.h"
#include "platform/prefs/Prefs.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "support/TestWorld.h"

namespace game {
namespace {

// The shipped scene, its first level made complete by hand (as its sites would, also when restored).
struct RewardWorld {
    wy::test::TestWorld world{std::filesystem::path(WY_SOURCE_DIR) / "content"};
    // Loading sits in its own function because gtest's fatal assertions need a function returning
    // void and cannot be used in a constructor.
    RewardWorld() { Load(); }
    void Load() {
        ASSERT_TRUE(world.Load("scene"));
        world.StepSeconds(4.f);
        ASSERT_NE(level(), nullptr);
    }
    void Restart() {
        world.Restart();
        Load();
    }
    // Looked up afresh on each call, since a restart loads the scene anew and a kept pointer would
    // go stale.
    LevelManager* manager() { return world.scene().FindObjectOfType<LevelManager>(); }
    Level* level() {
        return manager()->loadedLevel ? manager()->loadedLevel->GetComponent<Level>() : nullptr;
    }
    ProgressController* controller() { return world.scene().FindObjectOfType<ProgressController>(true); }
    void CompleteLevel() {
        for (size_t i = 0; i < level()->buildAreaList.size(); ++i) level()->IncreaseCompletedBuildAreaCount();
    }
    bool panelOpen() { return controller()->progressPanel->activeSelf(); }
    std::string givenKey() { return LevelEndReward::GivenKey(*level()); }
    static constexpr const char* kContinue = "/Canvas/ProgressReward/Panel/Continue";
    static constexpr const char* kClaim = "/Canvas/ProgressReward/Panel/Claim";
};

TEST(LevelEndReward, OpensAfterTheLevelCompleteMomentAndTheChoiceIsStoredOnce) {
    RewardWorld w;
    EXPECT_FALSE(w.panelOpen());
    w.CompleteLevel();
    w.world.StepSeconds(2.f);
    EXPECT_FALSE(w.panelOpen()) << "the banner has its moment first";
    // Makes 2.6 s in all, so the panel's delay must lie between 2 and 2.6 s.
    w.world.StepSeconds(0.6f);
    ASSERT_TRUE(w.panelOpen());
    std::string why;
    EXPECT_FALSE(w.world.Press(RewardWorld::kContinue, &why)) << "no button while the counter runs";
    w.world.StepSeconds(1.6f);
    EXPECT_EQ(w.controller()->percentageText->text, "40%");
    // The vehicle waits in the base: the next-level button stays uncovered and takes a press.
    EXPECT_TRUE(w.manager()->insideBase());
    ASSERT_TRUE(w.world.Press(RewardWorld::kContinue, &why)) << why;
    EXPECT_FALSE(w.panelOpen());
    EXPECT_FLOAT_EQ(wy::Prefs::GetFloat(PlayerPrefKeys::CurrentProgressPercentage), 40.f);
    EXPECT_EQ(wy::Prefs::GetInt(w.givenKey()), 1);
    w.world.StepSeconds(5.f);
    EXPECT_FALSE(w.panelOpen()) << "one reward a level";

    // Restarted on the same complete level: the reward was given, so it is not offered again.
    w.Restart();
    w.CompleteLevel();
    w.world.StepSeconds(4.f);
    EXPECT_FALSE(w.panelOpen());
    EXPECT_FLOAT_EQ(wy::Prefs::GetFloat(PlayerPrefKeys::CurrentProgressPercentage), 40.f);

    // Leaving the level forgets the mark with it; the next level pays its own increase.
    const std::string key = w.givenKey();
    w.world.SetKey(wy::Key::L, true);
    w.world.Step();
    w.world.SetKey(wy::Key::L, false);
    w.world.StepSeconds(4.f);
    // The key was taken before the level changed, as givenKey() now names the next level's mark.
    EXPECT_FALSE(wy::Prefs::HasKey(key));
    EXPECT_EQ(w.manager()->currentLevelIndex, 1);
    w.CompleteLevel();
    w.world.StepSeconds(4.5f);
    ASSERT_TRUE(w.panelOpen());
    // The 40 stored after the first level plus 35 for the second.
    EXPECT_EQ(w.controller()->percentageText->text, "75%");
    EXPECT_TRUE(w.world.Press("/Canvas/NextLevel", &why))
        << "the panel never covers the next-level button: " << why;
}

TEST(LevelEndReward, AnUnansweredPanelIsOfferedAgainAfterARestart) {
    RewardWorld w;
    w.CompleteLevel();
    w.world.StepSeconds(4.5f);
    ASSERT_TRUE(w.panelOpen());
    w.Restart();  // closed with the button on screen
    // The percentage on the panel was for display only. Nothing is stored until a button is
    // pressed, so the second offer shows 40% again and not 80%.
    EXPECT_FALSE(wy::Prefs::HasKey(PlayerPrefKeys::CurrentProgressPercentage));
    w.CompleteLevel();
    w.world.StepSeconds(4.5f);
    ASSERT_TRUE(w.panelOpen());
    EXPECT_EQ(w.controller()->percentageText->text, "40%");
}

TEST(LevelEndReward, AClaimedItemPaysMoneyShowsWholeThenCloses) {
    RewardWorld w;
    // The first level adds 40, so starting from 80 passes 100 and brings up the claim button.
    wy::Prefs::SetFloat(PlayerPrefKeys::CurrentProgressPercentage, 80.f);
    const int money = GameController::instance->InGameCurrency;
    w.CompleteLevel();
    w.world.StepSeconds(4.5f);
    std::string why;
    ASSERT_TRUE(w.world.Press(RewardWorld::kClaim, &why)) << why;
    EXPECT_EQ(wy::Prefs::GetInt(PlayerPrefKeys::CurrentProgressItem), 1);
    // The 20 beyond 100 is not carried over to the next item.
    EXPECT_FLOAT_EQ(wy::Prefs::GetFloat(PlayerPrefKeys::CurrentProgressPercentage), 0.f);
    auto* reward = w.world.scene().FindObjectOfType<LevelEndReward>();
    // The payment must show both in the running total and in the save.
    EXPECT_EQ(GameController::instance->InGameCurrency, money + reward->completedItemMoney);
    EXPECT_EQ(wy::Prefs::GetInt(GameController::kMoneyKey), money + reward->completedItemMoney);
    EXPECT_EQ(wy::Prefs::GetInt(w.givenKey()), 1);
    EXPECT_TRUE(w.panelOpen()) << "the whole item on show for a moment";
    EXPECT_EQ(w.controller()->silhouetteImage->fillAmount(), 0.f);
    EXPECT_FALSE(w.controller()->fillCompletedButton->gameObject()->activeSelf()) << "pressed once only";
    // Just past the show time the panel has closed by itself, with no further press.
    w.world.StepSeconds(reward->completedShowSeconds + 0.1f);
    EXPECT_FALSE(w.panelOpen());
    EXPECT_FALSE(w.controller()->fillFull);
}

}  // namespace
}  // namespace game
