/*
 * Checks a building site from loading through deliveries to completion. A site keeps two sets of
 * counts: the Receive calls raise the real ones, which are saved and decide what is still needed,
 * and UpdateVisualCounts raises the shown ones when an item lands, which complete the site. Each
 * test sets the needs and any saved counts before Load, since Load lays out the counters and may
 * complete the site on the spot. The keys join level name, site name and material, so prefs can be
 * prepared without a site.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/base/BuildArea.h"
#include "game/services/AdManager.h"
#include "items/ItemsWorld.h"
#include "platform/prefs/Prefs.h"
#include "platform/services/Journal.h"

namespace game {
namespace {

using test::ItemsWorld;
using test::Site;
using K = CollectibleType;

// Counts completions of any site, so a test with two sites reads the sum of both.
size_t CompletionEvents() {
    size_t n = 0;
    for (auto& e : wy::Journal::Find("analytics", "NewDesignEvent"))
        if (e.dump().find("BuildAreaCompleted:") != std::string::npos) ++n;
    return n;
}

TEST(BuildArea, CounterSlotsGoToNeededMaterialsInTheOrderCementWoodGrassBrick) {
    // One set of needs with the four counter slots expected from it. The numbers stand in the
    // order in which Needs takes them, which is not the order of the slots.
    struct Case {
        int bricks, cement, grass, wood;
        std::vector<std::string> icons;  // per slot; empty text: slot left hidden
        std::vector<std::string> texts;
    };
    // Materials with a need of 0 take no slot and the rest move up. In the second case wood is
    // missing, so grass follows cement in slot 1 and brick ends in slot 2. In the third case wood
    // shows "3/4" because of the count saved below.
    const std::vector<Case> cases = {
        {10, 0, 0, 0, {"icons/brick.png", "", "", ""}, {"0/10", "", "", ""}},
        {10,
         4,
         6,
         0,
         {"icons/cement.png", "icons/grass.png", "icons/brick.png", ""},
         {"0/4", "0/6", "0/10", ""}},
        {1,
         2,
         3,
         4,
         {"icons/cement.png", "icons/wood.png", "icons/grass.png", "icons/brick.png"},
         {"0/2", "3/4", "0/3", "0/1"}},
    };
    for (const Case& c : cases) {
        // A new world for each case keeps the sites of earlier cases out of the scene.
        ItemsWorld w;
        // A saved count of a material the site does not need is never read.
        wy::Prefs::SetInt("L_Sitecurrent_wood", 3);
        Site site(w.world.scene(), "L", "Site");
        site.Needs(c.bricks, c.cement, c.grass, c.wood).Load();
        for (size_t i = 0; i < 4; ++i) {
            SCOPED_TRACE(i);
            const bool used = !c.texts[i].empty();
            EXPECT_EQ(site.area->textList[i]->gameObject()->activeSelf(), used);
            EXPECT_EQ(site.area->iconList[i]->gameObject()->activeSelf(), used);
            EXPECT_EQ(site.Text(int(i)), c.texts[i]);
            if (used) {
                EXPECT_EQ(site.area->iconList[i]->material()->texture(), c.icons[i]);
            }
        }
        // The count of 3 is saved in every case, but it is loaded only in the last one, where wood
        // is needed.
        EXPECT_EQ(site.area->currentWood, c.wood > 0 ? 3 : 0);
    }
}

TEST(BuildArea, RealCountsAreSavedAtEachReceiptAndVisualCountsCompleteTheSiteOnce) {
    ItemsWorld w;
    Site site(w.world.scene(), "L", "House");
    site.Needs(2, 1).Load();
    BuildArea& area = *site.area;

    // The full need of two bricks and one cement is received here with no landing yet, so the real
    // and the shown counts are apart.
    area.ReceiveBrick();
    area.ReceiveBrick();
    area.ReceiveCement();
    EXPECT_EQ(wy::Prefs::GetInt("L_Housecurrent_bricks"), 2);
    EXPECT_EQ(wy::Prefs::GetInt("L_Housecurrent_cement"), 1);
    EXPECT_FALSE(area.needBrick || area.needCement) << "the stack stops giving at once";
    EXPECT_EQ(site.Text(0), "0/1") << "the counters wait for the items to land";

    // One of two bricks and the only cement have landed. The missing brick holds completion back
    // although the real counts are already full.
    area.UpdateVisualCounts(K::Brick);
    area.UpdateVisualCounts(K::Cement);
    EXPECT_FALSE(area.completed());
    area.UpdateVisualCounts(K::Brick);
    // Brick is in slot 1 because cement comes before it and takes slot 0.
    EXPECT_EQ(site.Text(1), "2/2");
    EXPECT_TRUE(area.completed());
    EXPECT_EQ(site.level->completedBuildAreaCount, 1);
    EXPECT_EQ(CompletionEvents(), 1u);
    EXPECT_EQ(wy::Journal::Find("analytics", "NewDesignEvent")
                      .back()["args"]
                      .dump()
                      .find("BuildAreaCompleted:0:House") != std::string::npos,
              true);
    EXPECT_FALSE(area.buildAreaCollider->enabled());
    EXPECT_FALSE(area.interactionSquare->activeSelf());
    for (auto& text : area.textList) EXPECT_FALSE(text->gameObject()->activeSelf());
    EXPECT_TRUE(site.building->activeSelf());
    // The building is switched on at once but starts from scale zero, so it must be active before
    // its growth can be seen.
    EXPECT_EQ(site.building->transform()->localScale(), wy::Vec3(0.f));
    w.world.StepSeconds(1.6f);
    EXPECT_EQ(site.building->transform()->localScale(), wy::Vec3(2.f)) << "grown back to its authored scale";

    // A stray landing after completion counts but completes nothing twice.
    area.UpdateVisualCounts(K::Brick);
    EXPECT_EQ(site.level->completedBuildAreaCount, 1);
    EXPECT_EQ(CompletionEvents(), 1u);
}

TEST(BuildArea, ASiteCompleteAtLoadCompletesSilentlyAndStillCountsForItsLevel) {
    ItemsWorld w;
    auto* ads = w.world.scene().CreateObject("Ads")->AddComponent<AdManager>();
    w.world.StepSeconds(5.f);  // an interstitial is ready, so a request would show
    // Two more than the need of 10, to show that the count is cut and that a surplus still
    // completes the site during Load.
    wy::Prefs::SetInt("L_Donecurrent_bricks", 12);
    Site site(w.world.scene(), "L", "Done");
    site.Needs(10).Load();

    EXPECT_TRUE(site.area->completed());
    EXPECT_EQ(site.Text(0), "10/10") << "a larger saved count is cut to the need";
    EXPECT_EQ(site.level->completedBuildAreaCount, 1);
    EXPECT_TRUE(site.building->activeSelf());
    EXPECT_EQ(CompletionEvents(), 0u);
    EXPECT_FALSE(ads->IsInvoking()) << "no interstitial";

    // The same completion during play asks for one.
    Site played(w.world.scene(), "L", "Played");
    // Needs a single brick, so one receipt and one landing complete it in play.
    played.Needs(1).Load();
    played.area->ReceiveBrick();
    played.area->UpdateVisualCounts(K::Brick);
    // The first site is still in the scene; a total of 1 shows that its completion at load added
    // no event.
    EXPECT_EQ(CompletionEvents(), 1u);
    EXPECT_TRUE(ads->IsInvoking());
}

TEST(BuildArea, ASiteNeedingGoldNeverCompletes) {
    ItemsWorld w;
    Site site(w.world.scene(), "L", "Vault");
    // Needs is called without gold, so the field is set directly. This has to come before Load,
    // which works out what is needed.
    site.Needs(1).area->goldNeeded = 1;
    site.Load();
    site.area->ReceiveBrick();
    site.area->UpdateVisualCounts(K::Brick);
    site.area->ReceiveGold();
    site.area->UpdateVisualCounts(K::Gold);
    // The gold counts as delivered and the brick has landed, yet the site stays open: a gold need
    // rules out completion even when it is met.
    EXPECT_FALSE(site.area->needGold);
    EXPECT_FALSE(site.area->completed());
}

TEST(BuildArea, KeysArePrefixedByLevelAndSiteAndAllFiveAreDeleted) {
    ItemsWorld w;
    Site site(w.world.scene(), "L", "House");
    site.Needs(1).Load();
    EXPECT_EQ(site.area->buildAreaPrefsKey, "L_House");
    // An underscore separates level and site, but the site name runs straight into "current_", so
    // these spellings must match exactly for old saves to be found.
    const std::vector<std::string> keys = {"L_Housecurrent_bricks", "L_Housecurrent_grass",
                                           "L_Housecurrent_cement", "L_Housecurrent_gold",
                                           "L_Housecurrent_wood"};
    // The site needs only bricks, so the other keys are written by hand to show that deletion does
    // not depend on the needs.
    for (auto& key : keys) wy::Prefs::SetInt(key, 1);
    site.area->DeleteSavedData();
    for (auto& key : keys) EXPECT_FALSE(wy::Prefs::HasKey(key)) << key;
}

}  // namespace
}  // namespace game
