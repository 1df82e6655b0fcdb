/*
 * Opens the progress panel from a fixture scene, steps time through its animation and presses its
 * buttons. Each opening reads the saved item index and percentage from Prefs, shows them, and
 * animates towards the saved value plus the increase. The animation changes just the controller's
 * own values; the button handlers write the outcome back, and the next opening starts from there.
 * Saved values therefore have to be stored before ShowProgressItem is called, and the end state
 * read after the animation has run out.
 */
#include <string>

#include <gtest/gtest.h>

#include "game/core/PlayerPrefKeys.h"
#include "game/core/ProgressController.h"
#include "platform/prefs/Prefs.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "support/TestWorld.h"

namespace game {
namespace {

// The two literals are joined at compile time, so WY_SOURCE_DIR has to be defined as a string
// literal.
const char* kFixtures = WY_SOURCE_DIR "/tests/fixtures/progress";

// A bare panel: the controller, its two pictures, its text and its two buttons, three items.
struct ProgressWorld {
    ProgressWorld() { Load(); }
    // Separate from the constructor because the ASSERT macros return from a function and need it
    // to return void. The members are already initialised when the constructor calls it, so the
    // world exists and controller is still null.
    void Load() {
        ASSERT_TRUE(world.Load("scene")) << (world.errors().empty() ? "" : world.errors()[0].ToString());
        controller = world.scene().FindObjectOfType<ProgressController>();
        ASSERT_NE(controller, nullptr);
    }
    // The controller is looked up again through Load, because the pointer held before the restart
    // belongs to the scene that was running then.
    void Restart() {
        world.Restart();
        Load();
    }
    void Store(int item, float percentage) {
        wy::Prefs::SetInt(PlayerPrefKeys::CurrentProgressItem, item);
        wy::Prefs::SetFloat(PlayerPrefKeys::CurrentProgressPercentage, percentage);
    }
    // Opens with an increase and plays the animation to its end.
    void OpenAndWait(float increase) {
        controller->ShowProgressItem(increase);
        // Half a second of waiting and one second of animation make 1.5 s; the extra 0.1 s makes
        // sure the end has been passed.
        world.StepSeconds(1.6f);
    }
    // The silhouette covers the part still missing, so it runs opposite to the percentage: 40 %
    // done is a fill of 0.6, and 0 shows the whole coloured picture.
    float fill() const { return controller->silhouetteImage->fillAmount(); }
    std::string text() const { return controller->percentageText->text; }
    bool offersComplete() const { return controller->fillCompletedButton->gameObject()->activeSelf(); }
    bool offersContinue() const { return controller->fillNotCompletedButton->gameObject()->activeSelf(); }

    wy::test::TestWorld world{kFixtures};
    ProgressController* controller = nullptr;
};

TEST(ProgressController, AnOpeningCountsUpFromTheSavedPercentageThenOffersTheButtonItReaches) {
    struct Case {
        float saved, increase;
        const char* openText;
        float quarterCounter, quarterFill;  // a quarter in: the counter eases out, the fill in and out
        float endFill;
        const char* endText;
        bool complete;
    };
    // For 40 + 30, a quarter through, the counter has covered 1 - 0.75 * 0.75 = 0.4375 of its way:
    // 40 + 13.125 = 53.125. The fill has covered about 0.1464 of its way from 0.6 to 0.3, which
    // gives 0.5561. For 90 + 30 the fill heads for -0.2 and stops at 0 when it gets there; aiming
    // for 0 from the start would give about 0.085 at the quarter instead of 0.0561.
    const Case cases[] = {
        {40.f, 30.f, "40%", 53.125f, 0.5561f, 0.3f, "70%", false},
        {80.f, 19.5f, "80%", 88.53f, 0.1714f, 0.005f, "100%", true},  // 99.5: within one of whole
        {37.5f, 0.f, "37.5%", 37.5f, 0.625f, 0.625f, "38%", false},
        {90.f, 30.f, "90%", 103.125f, 0.0561f, 0.f, "120%", true},  // past 100 the silhouette ends empty
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.saved) + " + " + std::to_string(c.increase));
        ProgressWorld w;
        w.Store(0, c.saved);
        w.controller->ShowProgressItem(c.increase);
        EXPECT_TRUE(w.controller->progressPanel->activeSelf());
        EXPECT_EQ(w.text(), c.openText) << "as the number prints, until the next physics step";
        EXPECT_NEAR(w.fill(), (100.f - c.saved) / 100.f, 1e-6f);
        EXPECT_FALSE(w.offersComplete() || w.offersContinue()) << "no button while it animates";

        // Stops 0.05 s short of the end of the wait, so an animation that started early would
        // already have moved one of the values.
        w.world.StepSeconds(0.45f);
        EXPECT_FLOAT_EQ(w.controller->currentProgressPercentage, c.saved) << "both wait half a second";
        EXPECT_NEAR(w.fill(), (100.f - c.saved) / 100.f, 1e-6f);
        // 0.75 s after opening, which is 0.25 s into the one-second animation.
        w.world.StepSeconds(0.3f);
        EXPECT_NEAR(w.controller->currentProgressPercentage, c.quarterCounter, 1.f);
        EXPECT_NEAR(w.fill(), c.quarterFill, 0.01f);
        EXPECT_FALSE(w.offersComplete() || w.offersContinue());

        w.world.StepSeconds(0.85f);
        EXPECT_FLOAT_EQ(w.controller->currentProgressPercentage, c.saved + c.increase);
        EXPECT_NEAR(w.fill(), c.endFill, 1e-5f);
        // The final text is a rounded whole number, unlike the opening one: 37.5 opens as 37.5%
        // and ends as 38%, and 99.5 ends as 100%.
        EXPECT_EQ(w.text(), c.endText);
        EXPECT_EQ(w.offersComplete(), c.complete);
        EXPECT_EQ(w.offersContinue(), !c.complete);
        EXPECT_EQ(w.controller->givenProgress, c.saved + c.increase);
        EXPECT_EQ(w.controller->silhouetteImage->sprite.name, "items/a.png");
        EXPECT_EQ(w.controller->coloredImage->sprite.name, "items/a.png");
        EXPECT_FLOAT_EQ(wy::Prefs::GetFloat(PlayerPrefKeys::CurrentProgressPercentage), c.saved)
            << "nothing is stored until a button says so";
    }
}

TEST(ProgressController, TheButtonsStoreTheChoiceAndTheItemsStartOverAfterTheLast) {
    ProgressWorld w;
    w.OpenAndWait(30.f);
    // The not-full button keeps the item and stores the percentage reached, 0 + 30, as the start
    // of the next opening.
    w.controller->OnNotFillButtonClicked();
    EXPECT_FLOAT_EQ(wy::Prefs::GetFloat(PlayerPrefKeys::CurrentProgressPercentage), 30.f);
    EXPECT_EQ(wy::Prefs::GetInt(PlayerPrefKeys::CurrentProgressItem), 0);

    // The next opening starts where the last choice left it, after a restart too.
    w.Restart();
    w.OpenAndWait(70.f);
    EXPECT_TRUE(w.offersComplete());
    // 30 + 70 reaches 100. Claiming it stores the next item's index, 0 + 1, and puts the
    // percentage back to 0, so progress never carries over into the next item.
    w.controller->OnFillButtonClicked();
    EXPECT_FLOAT_EQ(wy::Prefs::GetFloat(PlayerPrefKeys::CurrentProgressPercentage), 0.f);
    EXPECT_EQ(wy::Prefs::GetInt(PlayerPrefKeys::CurrentProgressItem), 1);
    w.OpenAndWait(10.f);
    EXPECT_EQ(w.controller->coloredImage->sprite.name, "items/b.png");
    EXPECT_EQ(w.text(), "10%");

    // The last item done: the index passes the list, and the next opening shows the first item; the
    // store keeps its index until a button writes the next one.
    w.Store(2, 0.f);
    w.OpenAndWait(100.f);
    EXPECT_EQ(w.controller->coloredImage->sprite.name, "items/c.png");
    w.controller->OnFillButtonClicked();
    EXPECT_EQ(wy::Prefs::GetInt(PlayerPrefKeys::CurrentProgressItem), 3);
    w.OpenAndWait(20.f);
    EXPECT_EQ(w.controller->currentProgressItemID, 0);
    EXPECT_EQ(w.controller->coloredImage->sprite.name, "items/a.png");
    EXPECT_EQ(wy::Prefs::GetInt(PlayerPrefKeys::CurrentProgressItem), 3);
    // This button leaves the stored index alone, so it stays 3. The full button writes the shown
    // index plus one, 0 + 1 = 1, and not the stored index plus one, which would be 4.
    w.controller->OnNotFillButtonClicked();
    EXPECT_EQ(wy::Prefs::GetInt(PlayerPrefKeys::CurrentProgressItem), 3);
    w.controller->OnFillButtonClicked();
    EXPECT_EQ(wy::Prefs::GetInt(PlayerPrefKeys::CurrentProgressItem), 1);
}

TEST(ProgressController, ADamagedSaveShowsAnItemAndACountThatFit) {
    struct Case {
        int item;
        float percentage;
        int shownItem;
        float shownPercentage;
    };
    // A negative index once read past the start of the list; a huge one overflowed the next index.
    const Case cases[] = {
        {-4, 20.f, 0, 20.f}, {2147483647, 20.f, 0, 20.f}, {1, -50.f, 1, 0.f}, {1, 1e30f, 1, 100.f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.item) + " at " + std::to_string(c.percentage));
        ProgressWorld w;
        w.Store(c.item, c.percentage);
        // With no increase the value read right after opening is the loaded percentage after it
        // was brought into 0 to 100; no time needs to pass.
        w.controller->ShowProgressItem(0.f);
        EXPECT_EQ(w.controller->currentProgressItemID, c.shownItem);
        EXPECT_FLOAT_EQ(w.controller->currentProgressPercentage, c.shownPercentage);
        // The next index comes from the item shown, not from the damaged one: -4 and 2147483647
        // both show item 0 and store 1.
        w.controller->OnFillButtonClicked();
        EXPECT_EQ(wy::Prefs::GetInt(PlayerPrefKeys::CurrentProgressItem), c.shownItem + 1);
    }
    // A percentage saved as a whole number is that number.
    ProgressWorld w;
    wy::Prefs::SetInt(PlayerPrefKeys::CurrentProgressPercentage, 45);
    w.controller->ShowProgressItem(0.f);
    EXPECT_FLOAT_EQ(w.controller->currentProgressPercentage, 45.f);
}

TEST(ProgressController, ACompleteItemIsOfferedAsCompleteUntilBonusOps) {
    ProgressWorld w;
    w.Store(0, 80.f);
    w.OpenAndWait(19.5f);
    // 80 + 19.5 = 99.5 counts as full and sets a flag on the controller. That flag, not the
    // percentage, is what keeps the complete button on the openings below, since 80 + 0 would not
    // reach it.
    EXPECT_TRUE(w.controller->fillFull);
    // Not claimed: every later opening, from the stored 80, still offers the complete button.
    for (int opening = 0; opening < 2; ++opening) {
        w.OpenAndWait(0.f);
        EXPECT_TRUE(w.offersComplete()) << opening;
        EXPECT_FALSE(w.offersContinue()) << opening;
    }
    w.controller->BonusOps();
    EXPECT_FALSE(w.controller->fillFull);
    EXPECT_FALSE(w.controller->percentageText->gameObject()->activeSelf());
    EXPECT_FALSE(w.offersComplete() || w.offersContinue());
    EXPECT_EQ(w.fill(), 0.f) << "the whole item in colour";
    // With the flag cleared, the same opening without an increase is judged by its percentage
    // again and offers the continue button. It also has to show the text that BonusOps hid.
    w.OpenAndWait(0.f);
    EXPECT_TRUE(w.controller->percentageText->gameObject()->activeSelf());
    EXPECT_TRUE(w.offersContinue());
    EXPECT_FALSE(w.offersComplete());
}

TEST(ProgressController, ASecondOpeningWhileAnimatingTakesOver) {
    ProgressWorld w;
    w.controller->ShowProgressItem(50.f);
    // 0.8 s is 0.3 s into the first animation, so both the counter and the fill are moving when
    // the second opening comes. Had the first one kept running, it would end at 50 with a fill of
    // 0.5.
    w.world.StepSeconds(0.8f);
    w.controller->ShowProgressItem(10.f);  // from the stored 0 again: nothing was chosen
    w.world.StepSeconds(1.6f);
    EXPECT_FLOAT_EQ(w.controller->currentProgressPercentage, 10.f);
    EXPECT_NEAR(w.fill(), 0.9f, 1e-5f);
    EXPECT_TRUE(w.offersContinue());
}

}  // namespace
}  // namespace game
