/*
 * Checks selling carried items for gold and the "+n" label that sums up a burst of sales. The
 * stack hands items to the area it is interacting with, one a call, and gold is credited in that
 * same call. The label's sum lasts through its fade and returns to zero only once the fade has
 * ended, so the waits between sales decide which number comes next.
 */
#include <vector>

#include <gtest/gtest.h>

#include "game/base/ExchangeArea.h"
#include "items/ItemsWorld.h"
#include "platform/prefs/Prefs.h"
#include "platform/ui/CanvasGroup.h"

namespace game {
namespace {

using test::ItemsWorld;
using K = CollectibleType;

TEST(ExchangeArea, EachSaleIsOneGoldAtOnceAndTheBurstCounterFadesOnlyAfterAPause) {
    ItemsWorld w;
    wy::Scene& s = w.world.scene();
    wy::GameObject* object = s.CreateObject("Exchange");
    auto* area = object->AddComponent<ExchangeArea>();
    area->textGroup = s.CreateObject("Group")->AddComponent<wy::CanvasGroup>();
    area->collectedText = w.Label("Plus");
    area->spendTargetTransform = object->transform();
    w.world.Step();
    EXPECT_EQ(area->textGroup->alpha(), 0.f);

    w.Carry({K::Brick, K::Cement, K::Grass, K::Gold});
    // Read after loading the stack, so that the difference below comes from the sales alone.
    const int gold = w.stack->GoldCount();
    w.stack->interactedExchangeArea = area;
    // The fifth call finds an empty stack and must neither pay nor raise the label.
    for (int i = 0; i < 5; ++i) w.stack->SpendCollectableOnExchange();  // one step: all four, then nothing
    EXPECT_TRUE(w.stack->collectedItems.empty());
    EXPECT_EQ(w.stack->GoldCount(), gold + 4) << "credited as the items leave, a carried gold item too";
    EXPECT_EQ(wy::Prefs::GetInt("PlayerGoldCount"), gold + 4);
    EXPECT_EQ(w.stack->BrickCount() + w.stack->CementCount() + w.stack->GrassCount(), 0);
    EXPECT_EQ(area->collectedText->text, "+4");
    EXPECT_EQ(area->textGroup->alpha(), 1.f);

    // A sale 1.5 s later, while the label fades, continues the burst at full opacity.
    w.world.StepSeconds(1.5f);
    EXPECT_LT(area->textGroup->alpha(), 1.f);
    w.Carry({K::Brick});
    w.stack->SpendCollectableOnExchange();
    EXPECT_EQ(area->collectedText->text, "+5");
    EXPECT_EQ(area->textGroup->alpha(), 1.f);

    // Gone 3 s after the last sale; the next one starts again at +1.
    w.world.StepSeconds(3.1f);
    // The wait of 3.1 s is counted from the fifth sale, because that sale restarted the label's
    // timing.
    EXPECT_EQ(area->textGroup->alpha(), 0.f);
    EXPECT_EQ(area->receivedAmount, 0);
    w.Carry({K::Brick});
    w.stack->SpendCollectableOnExchange();
    EXPECT_EQ(area->collectedText->text, "+1");
}

}  // namespace
}  // namespace game
