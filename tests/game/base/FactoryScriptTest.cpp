/*
 * Checks how a factory turns stashed bricks into products, saves its state and takes bricks from
 * the stack. A brick leaves the stash, rides two belts and becomes a product that slides to the
 * next free depot point; a full depot stops the intake. The stash, depot and level are saved under
 * the factory's name, and Initialize restores them, so prefs must be in place before it is called.
 * Expected times follow from the fixture: one brick a second, 0.25 s a belt and a 0.5 s slide.
 */
#include <vector>

#include <gtest/gtest.h>

#include "base/BaseWorld.h"
#include "platform/prefs/Prefs.h"

namespace game {
namespace {

using test::Factory;
using test::ItemsWorld;
using K = CollectibleType;

// Lists the products in depot order, so an equal PointPositions list proves both their number and
// that no point was skipped.
std::vector<wy::Vec3> DepotPositions(const FactoryScript& f) {
    std::vector<wy::Vec3> out;
    for (auto& item : f.generatedMaterials) out.push_back(item->transform()->position());
    return out;
}
std::vector<wy::Vec3> PointPositions(const FactoryScript& f, size_t n) {
    std::vector<wy::Vec3> out;
    for (size_t i = 0; i < n; ++i) out.push_back(f.SortOutputTransforms[i]->position());
    return out;
}

TEST(FactoryScript, StashedBricksBecomeProductsOnTheDepotUntilItIsFull) {
    ItemsWorld w;
    Factory farm(w.world.scene());
    FactoryScript& f = *farm.f;
    f.Initialize();
    // Fills the level 0 stash of 4 exactly.
    for (int i = 0; i < 4; ++i) f.ReceiveBrickOnStash();
    EXPECT_EQ(f.stashText->text, "4/4");
    EXPECT_EQ(wy::Prefs::GetInt("Farm_stashed"), 4);

    // The first brick is taken at once; its product lies on point 0 a belt trip and a 0.5 s slide later.
    w.world.Step(2);
    EXPECT_EQ(f.currentStashCount, 3);
    EXPECT_EQ(f.stashText->text, "3/4");
    EXPECT_TRUE(f.tile);
    // Covers both belts, 2 * 0.25 s. The product is counted and saved as soon as it leaves them,
    // before its slide ends.
    w.world.StepSeconds(0.55f);
    ASSERT_EQ(f.generatedMaterials.size(), 1u);
    EXPECT_EQ(f.generatedMaterials[0]->type, K::Grass);
    EXPECT_EQ(wy::Prefs::GetInt("Farm_produced"), 1);
    w.world.StepSeconds(0.5f);
    EXPECT_EQ(DepotPositions(f), PointPositions(f, 1));
    EXPECT_TRUE(f.generatedMaterials[0]->_collider->enabled()) << "collectable once it has settled";

    // A depot of 3 stops production with a brick left in the stash; the timer stays at 0.
    w.world.StepSeconds(4.f);
    // Of four bricks three became products and filled the depot, so one has to wait in the stash.
    EXPECT_EQ(f.generatedMaterials.size(), 3u);
    EXPECT_EQ(f.currentStashCount, 1);
    EXPECT_FALSE(f.IsProducting);
    EXPECT_EQ(f.GiveTimeCounter, 0.f);
    EXPECT_EQ(DepotPositions(f), PointPositions(f, 3));
    w.world.StepSeconds(2.f);
    EXPECT_FALSE(f.tile) << "belts stop 1.5 s after the last product settled";

    // Collecting the middle product re-lays the others on points 0 and 1; the next goes to point 2
    // a full GiveFrequence after production resumes.
    Collectible* middle = f.generatedMaterials[1].get();
    // Taken from the middle so that a gap must be closed; removing the last product would not show
    // the re-laying.
    w.stack->CollectObject(middle);
    EXPECT_EQ(f.generatedMaterials.size(), 2u);
    EXPECT_EQ(DepotPositions(f), PointPositions(f, 2));
    EXPECT_EQ(f.SortCounter, 2);
    EXPECT_EQ(wy::Prefs::GetInt("Farm_produced"), 2);
    w.world.StepSeconds(0.9f);
    EXPECT_EQ(f.currentStashCount, 1) << "not before a full GiveFrequence";
    // The brick leaves after about 0.1 s more, then needs 0.5 s on the belts and 0.5 s to slide,
    // so its product has settled by now.
    w.world.StepSeconds(2.f);
    EXPECT_EQ(f.currentStashCount, 0);
    EXPECT_EQ(DepotPositions(f), PointPositions(f, 3));
}

TEST(FactoryScript, ARestartRestoresLevelStashAndDepotAndKeepsABrickThatWasOnTheBelts) {
    ItemsWorld w;
    wy::Scene& s = w.world.scene();
    {
        Factory farm(s);
        farm.f->Initialize();
        for (int i = 0; i < 3; ++i) farm.f->ReceiveBrickOnStash();
        // The first brick was taken at the start and the second one a second later; 0.2 s into its
        // 0.25 s trip it is still on the input belt.
        w.world.StepSeconds(1.2f);  // one product laid, the second brick on the input belt
        ASSERT_EQ(farm.f->generatedMaterials.size(), 1u);
        ASSERT_EQ(farm.f->bricksOnBelts(), 1);
        EXPECT_EQ(farm.f->currentStashCount, 1);
        // One brick in the stash and one on the belts make 2. Saving only the stash would lose the
        // travelling brick on a restart.
        EXPECT_EQ(wy::Prefs::GetInt("Farm_stashed"), 2)
            << "the brick on the belts is still saved in the stash";
        EXPECT_EQ(wy::Prefs::GetInt("Farm_produced"), 1);
        // Written after the first factory has read its level, so it takes effect only for the
        // second one.
        wy::Prefs::SetInt("Farm_level", 1);
        s.Destroy(farm.object);  // the game closes here
        // Lets the destruction go through before a second factory with the same name, and so the
        // same keys, is built.
        w.world.Step();
    }
    Factory again(s);
    again.f->Initialize();
    EXPECT_EQ(again.f->factoryLevel, 1);
    // The brick from the belts is back in the stash. Level 1 adds 3 to the stash of 4 and 2 to the
    // depot of 3, hence "2/7" and 5 below.
    EXPECT_EQ(again.f->currentStashCount, 2);
    EXPECT_EQ(again.f->stashText->text, "2/7");
    EXPECT_EQ(again.f->depotCapacity, 5);
    ASSERT_EQ(again.f->generatedMaterials.size(), 1u);
    EXPECT_EQ(DepotPositions(*again.f), PointPositions(*again.f, 1));
    EXPECT_EQ(again.f->generatedMaterials[0]->linkedFactory.get(), again.f);
    EXPECT_EQ(again.f->SortCounter, 1);
}

TEST(FactoryScript, TheStackStashesOneBrickAStepUntilFullAndTheLidFollows) {
    ItemsWorld w;
    Factory farm(w.world.scene());
    FactoryScript& f = *farm.f;
    // The fixture has no lid, so this test adds one before Initialize, with a single blend shape
    // that starts closed at weight 0.
    f.factoryLit =
        w.world.scene().CreateObject("Lid", farm.object->transform())->AddComponent<wy::BlendShapeRenderer>();
    f.factoryLit->blendShapes = {{"open", 0.f}};
    f.GiveFrequence = 100.f;  // nothing leaves the stash during this test
    f.Initialize();
    w.world.Step();
    // Six bricks are two more than the stash holds, and the cement near the bottom must stay where
    // it is.
    w.Carry({K::Brick, K::Cement, K::Brick, K::Brick, K::Brick, K::Brick, K::Brick});

    w.stack->interactedStashArea = farm.stash;
    w.stack->StashBrick();
    // The brick nearest the top of the stack goes first, so the cement keeps its place at index 1.
    EXPECT_EQ(w.CarriedKinds(),
              (std::vector<K>{K::Brick, K::Cement, K::Brick, K::Brick, K::Brick, K::Brick}));
    w.world.StepSeconds(0.15f);
    EXPECT_FLOAT_EQ(f.factoryLit->GetBlendShapeWeight(0), 100.f);
    // Three free places are left, so the last three of these six calls must change nothing.
    for (int i = 0; i < 6; ++i) w.stack->StashBrick();
    EXPECT_EQ(f.currentStashCount, 4);
    EXPECT_EQ(w.stack->BrickCount(), 2) << "a full stash takes nothing";
    // Four bricks left from the top, which leaves the one above the cement and the one below it.
    EXPECT_EQ(w.CarriedKinds(), (std::vector<K>{K::Brick, K::Cement, K::Brick}));
    EXPECT_EQ(wy::Prefs::GetInt("PlayerBrickCount"), 2);
    w.world.StepSeconds(0.8f);
    EXPECT_FLOAT_EQ(f.factoryLit->GetBlendShapeWeight(0), 0.f) << "a full stash closes the lid";
}

}  // namespace
}  // namespace game
