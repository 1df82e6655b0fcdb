/*
 * Checks how the base's building pads unlock by level index, take gold and turn into a factory.
 * Base wires three pads and three factories to one controller and one level manager, and the tests
 * drive them through the hub, the gold stack and saved prefs. Saved gold and a saved factory level
 * must be in prefs before the controller's Initialize, because completion and the restored level
 * come from there. Results are read from the pads, the prefs and the analytics journal.
 */
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/BaseWorld.h"
#include "game/base/BaseController.h"
#include "game/core/LevelManager.h"
#include "game/services/AdManager.h"
#include "platform/prefs/Prefs.h"
#include "platform/services/Journal.h"

namespace game {
namespace {

using test::Factory;
using test::ItemsWorld;

// Matches the text anywhere in the dumped event, not just at its start. "FactoryPurchased:"
// therefore counts purchases of any pad, while "FactoryPurchased:2:SawmillPad" narrows it to one
// pad at one level index.
size_t Events(const std::string& prefix) {
    size_t n = 0;
    for (auto& e : wy::Journal::Find("analytics", "NewDesignEvent"))
        if (e.dump().find(prefix) != std::string::npos) ++n;
    return n;
}

// Three pads with their factories, a level manager for the index and a controller over them.
struct Base {
    // Only wires objects together. Initialize is left to the test, so that it can set the level
    // index or saved values first.
    explicit Base(ItemsWorld& w) : s(w.world.scene()) {
        levels = s.CreateObject("Levels")->AddComponent<LevelManager>();
        levels->SetEnabled(false);  // only its index is read here
        w.hub->levelManager = levels;
        controller = s.CreateObject("BaseController")->AddComponent<BaseController>();
        w.hub->baseController = controller;
        int i = 0;
        // Pads and factories are pushed in the same order, so index i of one list belongs to index
        // i of the other. The factories stand at x = 0, 10 and 20.
        for (const char* name : {"Sawmill", "Cement", "Farm"}) {
            factories.emplace_back(
                std::make_unique<Factory>(s, name, wy::Vec3(10.f * float(i++), 0.f, 20.f)));
            wy::GameObject* padObject = s.CreateObject(std::string(name) + "Pad");
            auto* pad = padObject->AddComponent<BaseBuildArea>();
            pad->BUILD_AREA_NAME = std::string(name) + "Pad";
            pad->linkedFactory = factories.back()->f;
            pad->goldNeeded = 12;
            pad->goldNeedText = test::LabelOn(s, "Price", padObject->transform());
            pads.push_back(pad);
        }
        // Index 2 was built under the name "Farm" but fills the controller's grass slots, so its
        // pref keys start with "Farm".
        controller->sawmillBuildArea = pads[0];
        controller->cementBuildArea = pads[1];
        controller->grassBuildArea = pads[2];
        controller->sawmillFactory = factories[0]->f;
        controller->cementFactory = factories[1]->f;
        controller->grassFactory = factories[2]->f;
        // The gap between 1 and 3 leaves level index 2 as a step where cement is shown and grass
        // must still be hidden.
        controller->sawmillLevelConstraint = 0;
        controller->cementLevelConstraint = 1;
        controller->grassLevelConstraint = 3;
    }

    // Belongs to the ItemsWorld passed in, so a Base must not outlive it.
    wy::Scene& s;
    LevelManager* levels = nullptr;
    BaseController* controller = nullptr;
    std::vector<std::unique_ptr<Factory>> factories;
    std::vector<BaseBuildArea*> pads;
};

TEST(BaseController, PadsUnlockOnceTheLevelIndexReachesTheirConstraintAndStayShown) {
    ItemsWorld w;
    Base base(w);
    base.controller->Initialize();
    for (auto& f : base.factories) EXPECT_FALSE(f->object->activeSelf()) << "unbought factories are hidden";
    EXPECT_TRUE(base.pads[0]->gameObject()->activeSelf()) << "a constraint of 0 unlocks at the first check";
    EXPECT_FALSE(base.pads[1]->gameObject()->activeSelf());
    EXPECT_EQ(base.pads[0]->goldNeedText->text, "0/12");
    EXPECT_TRUE(wy::Prefs::HasKey("SawmillPad_CurrentGold")) << "written as 0 when missing";

    struct Step {
        int levelIndex;
        bool cement, grass;
    };
    // The last step drops the index back to 0, below both constraints, and still expects both pads
    // shown: an unlock is not undone.
    for (const Step& step :
         {Step{1, true, false}, Step{2, true, false}, Step{3, true, true}, Step{0, true, true}}) {
        SCOPED_TRACE(step.levelIndex);
        base.levels->currentLevelIndex = step.levelIndex;
        // Changing the index alone shows nothing; the hub's notification makes the controller
        // compare it with the constraints, so the index has to be set first.
        w.hub->OnLevelPassed();
        EXPECT_EQ(base.pads[1]->gameObject()->activeSelf(), step.cement);
        EXPECT_EQ(base.pads[2]->gameObject()->activeSelf(), step.grass);
    }
}

TEST(BaseBuildArea, ThePaymentReachingThePriceBuysOnceAndTheRestOfTheStepIsCounted) {
    ItemsWorld w;
    auto* ads = w.world.scene().CreateObject("Ads")->AddComponent<AdManager>();
    // Gives the interstitial time to become ready, so that IsInvoking below can tell a purchase
    // that asks for one from a purchase that does not.
    w.world.StepSeconds(5.f);
    Base base(w);
    base.levels->currentLevelIndex = 2;
    base.controller->Initialize();
    BaseBuildArea& pad = *base.pads[0];
    FactoryScript& sawmill = *base.factories[0]->f;

    // The vehicle pays five a step: the third step crosses the price of 12 on its second payment.
    w.stack->SetGoldCount(20);
    w.stack->interactedBaseBuildArea = &pad;
    // Ten payments are two steps of five. They bring the pad to 10 of 12, so nothing may be bought
    // yet.
    for (int i = 0; i < 10; ++i) w.stack->SpendGoldBaseBuildArea();
    EXPECT_TRUE(pad.needGold);
    EXPECT_FALSE(ads->IsInvoking());
    // Payments 11 to 15: the 12th meets the price and buys, and the last three still reach the
    // pad. That leaves 20 - 15 = 5 gold in the stack and 15 saved.
    for (int i = 0; i < 5; ++i) w.stack->SpendGoldBaseBuildArea();
    EXPECT_EQ(pad.currentGold, 15) << "payments after the purchase are still counted";
    EXPECT_EQ(wy::Prefs::GetInt("SawmillPad_CurrentGold"), 15);
    EXPECT_EQ(w.stack->GoldCount(), 5);
    EXPECT_FALSE(pad.needGold);
    EXPECT_FALSE(pad.gameObject()->activeSelf());
    EXPECT_EQ(Events("FactoryPurchased:"), 1u);
    EXPECT_EQ(Events("FactoryPurchased:2:SawmillPad"), 1u);
    EXPECT_TRUE(ads->IsInvoking());

    EXPECT_TRUE(sawmill.gameObject()->activeSelf());
    EXPECT_FALSE(sawmill.initialized()) << "it grows first";
    // Long enough for the growth to end; the factory initializes after it, which is when the stash
    // label gets its "0/4".
    w.world.StepSeconds(0.6f);
    EXPECT_EQ(sawmill.transform()->localScale(), wy::Vec3(1.f));
    EXPECT_TRUE(sawmill.initialized());
    EXPECT_EQ(sawmill.stashText->text, "0/4");
}

TEST(BaseBuildArea, APadPaidInAnEarlierRunCompletesSilentlyAtItsUnlock) {
    ItemsWorld w;
    auto* ads = w.world.scene().CreateObject("Ads")->AddComponent<AdManager>();
    w.world.StepSeconds(5.f);
    // Equal to the price of 12, so the pad is already paid when Initialize unlocks it.
    wy::Prefs::SetInt("SawmillPad_CurrentGold", 12);
    wy::Prefs::SetInt("Sawmill_level", 1);
    Base base(w);
    base.controller->Initialize();
    EXPECT_FALSE(base.pads[0]->gameObject()->activeSelf());
    w.world.StepSeconds(0.6f);
    EXPECT_TRUE(base.factories[0]->f->initialized());
    // The stash of 4 grows by 3 a level, so level 1 holds 7.
    EXPECT_EQ(base.factories[0]->f->stashCapacity, 7) << "its saved level is restored";
    EXPECT_EQ(Events("FactoryPurchased:"), 0u);
    EXPECT_FALSE(ads->IsInvoking());
}

}  // namespace
}  // namespace game
