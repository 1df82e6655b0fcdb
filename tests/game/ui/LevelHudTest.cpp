/*
 * Loads the game's scene from the content folder and checks that the HUD texts, the completion
 * banner and the full-stack sign follow the game state. Each test changes a component directly,
 * steps the world so the HUD can catch up, then reads the displayed result back by scene path.
 */
#include <gtest/gtest.h>

#include "game/core/Level.h"
#include "game/core/LevelManager.h"
#include "game/items/StackControl.h"
#include "platform/render/ParticleSystem.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UIText.h"
#include "support/TestWorld.h"

namespace game {
namespace {

struct HudWorld {
    wy::test::TestWorld world{std::filesystem::path(WY_SOURCE_DIR) / "content"};
    HudWorld() {
        EXPECT_TRUE(world.Load("scene"));
        world.StepSeconds(4.f);
    }
    // The path must name an existing object that has a UIText, because neither lookup is checked
    // before its result is used.
    std::string Text(const char* path) { return world.scene().Find(path)->GetComponent<wy::UIText>()->text; }
    float BannerScale() { return world.scene().Find("/Canvas/Hud/Complete")->transform()->localScale().x; }
};

TEST(LevelHud, ShowsTheLevelItsObjectiveAndCelebratesItsEnd) {
    HudWorld w;
    EXPECT_EQ(w.Text("/Canvas/Hud/Goal/Level"), "LEVEL 1");
    EXPECT_EQ(w.Text("/Canvas/Hud/Goal/Objective"), "Sites built 0/2");
    EXPECT_EQ(w.Text("/Canvas/Hud/Goal/Hint"), "Break buildings 0/6");
    EXPECT_EQ(w.BannerScale(), 0.f);

    auto* manager = w.world.scene().FindObjectOfType<LevelManager>();
    Level* level = manager->loadedLevel->GetComponent<Level>();
    level->IncreaseCompletedBuildAreaCount();
    w.world.Step();
    EXPECT_EQ(w.Text("/Canvas/Hud/Goal/Objective"), "Sites built 1/2");
    EXPECT_EQ(w.BannerScale(), 0.f) << "one site is not the level";
    level->IncreaseCompletedBuildAreaCount();
    // The two reads bracket the celebration: at 0.4 s the banner has full scale, and 3 s later,
    // 3.4 s after the last site, it is back at zero.
    w.world.StepSeconds(0.4f);
    EXPECT_NEAR(w.BannerScale(), 1.f, 1e-3f) << "the banner is up at once";
    auto* confetti = w.world.scene().Find("/Main Camera/Confetti")->GetComponent<wy::ParticleSystem>();
    EXPECT_FALSE(confetti->particles().empty());
    EXPECT_EQ(w.Text("/Canvas/Hud/Goal/Hint"), "Stop and press NEXT LEVEL")
        << "the vehicle waits in the base";
    w.world.StepSeconds(3.f);
    EXPECT_EQ(w.BannerScale(), 0.f) << "and short";
}

TEST(LevelHud, AFullStackSaysSoOnTheStackAndOnItsCounter) {
    HudWorld w;
    auto* stack = w.world.scene().FindObjectOfType<StackControl>();
    wy::GameObject* sign = w.world.scene().Find("/Vehicle/FullSign");
    EXPECT_FALSE(sign->activeSelf());
    const wy::Color plain = stack->brickText->tint;
    stack->currentStackCapacity = 1;
    stack->collectedItems.emplace_back();  // one place taken fills a stack of one
    w.world.Step();
    EXPECT_TRUE(sign->activeSelf());
    EXPECT_EQ(sign->GetComponent<wy::TextLabel>()->text, "FULL");
    EXPECT_NE(stack->brickText->tint, plain);
    // The capacity stays at 1, so emptying the list is what ends the full state: 0 of 1 places
    // taken.
    stack->collectedItems.clear();
    w.world.Step();
    EXPECT_FALSE(sign->activeSelf());
    EXPECT_EQ(stack->brickText->tint, plain);
}

}  // namespace
}  // namespace game
