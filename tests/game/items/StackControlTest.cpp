/*
 * Exercises the vehicle's stack as the place where pick-ups, saved counts, the level's loose
 * bricks and spending meet. Most tests call StackControl directly, and the last one reaches it
 * through real trigger contacts. Two moments are kept apart throughout: lists, counts and saved
 * values change when an item is sent or taken, while seating and a site's visual count wait for
 * the flight to land. Tests of restored values create the world unstarted, write the values and
 * then step, because the stack reads them in its first frame.
 */
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "game/core/ArrayPrefs.h"
#include "game/core/LevelManager.h"
#include "game/items/ObjectCollector.h"
#include "game/items/Spender.h"
#include "game/items/StackControl.h"
#include "items/ItemsWorld.h"
#include "platform/core/Log.h"
#include "platform/prefs/Prefs.h"

namespace game {
namespace {

using test::ItemsWorld;
using test::Site;
using K = CollectibleType;

// Compares world positions, so it holds wherever the vehicle stands. The flight has to be over,
// otherwise the item is still on its way.
void ExpectAt(const Collectible* item, const wy::Transform* point) {
    const wy::Vec3 a = item->transform()->position(), b = point->position();
    EXPECT_NEAR(glm::length(a - b), 0.f, 1e-4f) << item->gameObject()->name;
}

TEST(StackControl, CollectsUpToCapacityThenDropsPickUpsAndRefusedBuildingBricks) {
    ItemsWorld w({.capacity = 3});
    StackControl& stack = *w.stack;
    // Two of three places are taken, which leaves exactly one for the cement below.
    w.Carry({K::Brick, K::Brick});

    Collectible* last = w.Lying(K::Cement, wy::Vec3(4.f, 0.f, 0.f));
    stack.CollectObject(last);
    EXPECT_EQ(stack.collectedItems.size(), 3u) << "capacity - 1 items: one more fits";
    EXPECT_EQ(stack.CementCount(), 1);
    EXPECT_EQ(wy::Prefs::GetInt("PlayerCementCount"), 1) << "saved when the flight starts";
    EXPECT_EQ(last->transform()->parent(), w.stackParent);

    Collectible* dropped = w.Lying(K::Brick, wy::Vec3(6.f, 3.f, 0.f));
    stack.CollectObject(dropped);
    Collectible* given = w.Lying(K::Brick, wy::Vec3(8.f, 3.f, 0.f));
    // Turned off so that the enabled collider checked at the end can be put down to the refusal
    // itself.
    given->DisableCollider();
    stack.CollectFromBuilding(given);

    EXPECT_EQ(stack.collectedItems.size(), 3u);
    EXPECT_EQ(stack.BrickCount(), 2);
    EXPECT_EQ(wy::Prefs::GetInt("PlayerBrickCount"), 2);
    EXPECT_FALSE(dropped->_rigidBody->isKinematic);
    EXPECT_TRUE(dropped->_collider->enabled());
    // A dropped item leaves the vehicle's hierarchy, otherwise it would be dragged along while
    // lying on the ground.
    EXPECT_EQ(dropped->transform()->parent(), w.pools->poolParent.get());
    w.world.StepSeconds(0.5f);
    EXPECT_LT(dropped->transform()->position().y, 3.f) << "dropped as a physical body";
    EXPECT_LT(given->transform()->position().y, 3.f) << "a refused brick falls too, never hanging in the air";
    EXPECT_FALSE(given->_rigidBody->isKinematic);
    EXPECT_TRUE(given->_collider->enabled()) << "to be picked up later";
    EXPECT_EQ(w.stack->brickText->text, "2");
}

TEST(StackControl, AGoldItemIsListedAndCountedButTakesNoPlace) {
    ItemsWorld w;
    w.Carry({K::Brick, K::Gold, K::Brick});
    const auto& items = w.stack->collectedItems;
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(w.stack->GoldCount(), 1);
    EXPECT_EQ(w.stack->CurrentStackIndex(), 2);
    // A seat is the number of non-gold items below. The gold item has one brick under it and gets
    // point 1; the second brick also has one brick under it and shares that point.
    ExpectAt(items[1].get(), w.stack->stackPoints[1].get());
    ExpectAt(items[2].get(), w.stack->stackPoints[1].get());
}

TEST(StackControl, RestoresTheStackByKindFromTheSavedCounts) {
    // Not started yet: the counts below have to be in place before the first frame reads them.
    ItemsWorld w({.capacity = 10}, false);
    wy::Prefs::SetInt("PlayerBrickCount", 2);
    wy::Prefs::SetInt("PlayerCementCount", 1);
    wy::Prefs::SetInt("PlayerGoldCount", 7);
    wy::Prefs::SetInt("PlayerGrassCount", 1);
    wy::Prefs::SetInt("PlayerWoodCount", 1);
    wy::Prefs::SetInt("UpgradeCenterLevel", 3);
    w.world.Step();

    StackControl& stack = *w.stack;
    // The base capacity 10 plus 5 for each of the 3 upgrade levels.
    EXPECT_EQ(stack.currentStackCapacity, 25);
    // The saved counts hold no order, so the stack comes back grouped by kind and not as it was
    // once piled up.
    EXPECT_EQ(w.CarriedKinds(), (std::vector<K>{K::Brick, K::Brick, K::Cement, K::Grass, K::Wood}));
    for (size_t i = 0; i < stack.collectedItems.size(); ++i) {
        const Collectible* item = stack.collectedItems[i].get();
        // Holds after a single frame, so restored items are put straight on their seats without a
        // flight.
        ExpectAt(item, stack.stackPoints[i].get());
        EXPECT_EQ(item->transform()->parent(), w.stackParent);
        EXPECT_FALSE(item->_collider->enabled());
    }
    EXPECT_EQ(stack.CurrentStackIndex(), 5);
    EXPECT_EQ(stack.GoldCount(), 7);
    EXPECT_EQ(stack.goldText->text, "7");
    for (auto& gold : w.pools->goldPool) EXPECT_FALSE(gold->activeSelf()) << "gold is only a number";
}

// A save edited by hand or damaged decides neither how much is made nor how far arithmetic goes.
TEST(StackControl, SavedValuesBeyondWhatTheGameCanUseAreCutWithOneLineNamingKeyAndValue) {
    struct Case {
        const char* name;
        // Either type can be stored, because one case saves a text under a key that should hold a
        // number.
        std::vector<std::pair<std::string, std::variant<int, std::string>>> saved;
        int capacity, bricks, cement, gold;
        std::vector<std::string> errors;
    };
    // Limits depend on what was read before. The upgrade level sets the capacity, and each kind
    // may use just the room that is left: with capacity 10 and 8 bricks, cement is limited to 2,
    // so a saved 5 becomes 2. The level itself is cut to 100, giving 10 + 100 * 5 = 510, which is
    // why 12 bricks pass in the last case.
    const std::vector<Case> cases = {
        {"a brick count of int max",
         {{"PlayerBrickCount", 2147483647}},
         10,
         10,
         0,
         0,
         {"Saved value PlayerBrickCount = 2147483647 is outside 0..10; using 10"}},
        {"carried kinds together beyond the capacity",
         {{"PlayerBrickCount", 8}, {"PlayerCementCount", 5}},
         10,
         8,
         2,
         0,
         {"Saved value PlayerCementCount = 5 is outside 0..2; using 2"}},
        {"a count saved as text",
         {{"PlayerCementCount", std::string("2")}},
         10,
         0,
         0,
         0,
         {"Saved value PlayerCementCount = \"2\" (a text) is not a whole number; using 0"}},
        {"negative gold",
         {{"PlayerGoldCount", -5}},
         10,
         0,
         0,
         0,
         {"Saved value PlayerGoldCount = -5 is outside 0..1000000000; using 0"}},
        {"an upgrade level of int max",
         {{"UpgradeCenterLevel", 2147483647}, {"PlayerBrickCount", 12}},
         510,
         12,
         0,
         0,
         {"Saved value UpgradeCenterLevel = 2147483647 is outside 0..100; using 100"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The last case restores 12 items; 16 points leave each of them a seat.
        ItemsWorld w({.capacity = 10, .points = 16}, false);
        for (const auto& [key, value] : c.saved) {
            if (const int* i = std::get_if<int>(&value))
                wy::Prefs::SetInt(key, *i);
            else
                wy::Prefs::SetString(key, std::get<std::string>(value));
        }
        // Has to exist before the step, since the complaints are logged while the stack restores
        // itself.
        wy::LogCapture log;
        w.world.Step();
        EXPECT_EQ(w.stack->currentStackCapacity, c.capacity);
        EXPECT_EQ(w.stack->BrickCount(), c.bricks);
        EXPECT_EQ(w.stack->CementCount(), c.cement);
        EXPECT_EQ(w.stack->GoldCount(), c.gold);
        // Gold is left out of the sum, because restored gold is a number without items.
        EXPECT_EQ(w.stack->collectedItems.size(), size_t(c.bricks + c.cement));
        EXPECT_EQ(wy::Prefs::GetInt("PlayerBrickCount"), c.bricks) << "the count as used is what is saved";
        std::vector<std::string> errors;
        // Other errors may be logged during the start, so lines with another beginning are
        // ignored. The comparison below then demands exactly one line per cut value.
        for (const auto& line : log.Errors())
            if (line.starts_with("Saved value")) errors.push_back(line);
        EXPECT_EQ(errors, c.errors);
    }
}

// Bricks a full stack refuses lie on the level's ground, survive a restart there, and nothing of them
// stays once the level leaves.
TEST(StackControl, RefusedBricksBelongToTheLevelAcrossRestartsAndLeaveWithIt) {
    ItemsWorld w({.capacity = 1});
    auto* manager = w.world.scene().CreateObject("Levels")->AddComponent<LevelManager>();
    w.hub->levelManager = manager;
    w.world.Step();  // its first frame, with no level list, loads nothing
    // Makes the level anew under the same name and at the same place. The name finds the saved
    // bricks again, and the place matters because their spots are stored relative to the level. It
    // stands in for the manager's own loading by setting loadedLevel by hand.
    auto makeLevel = [&] {
        wy::GameObject* object = w.world.scene().CreateObject("L");
        object->transform()->SetPosition(wy::Vec3(0.f, 0.f, 20.f));
        auto* level = object->AddComponent<Level>();
        level->levelName = "L";
        manager->loadedLevel = object;
        return level;
    };
    Level* level = makeLevel();
    // One brick fills the capacity of 1, so the next one is refused.
    w.Carry({K::Brick});

    Collectible* refused = w.Lying(K::Brick, wy::Vec3(6.f, 3.f, 22.5f));
    refused->DisableCollider();
    w.stack->CollectFromBuilding(refused);
    EXPECT_EQ(w.stack->BrickCount(), 1);
    ASSERT_EQ(level->looseBricks.size(), 1u);
    // The brick at x 6, z 22.5 minus the level at x 0, z 20 gives 6 and 2.5, stored as 600 and
    // 250. Each brick takes two numbers; its height is not saved.
    EXPECT_EQ(ArrayPrefs::GetIntArray("L_looseBricks"), (std::vector<int>{600, 250})) << "its spot, in cm";

    // A restart: the level loads again and drops the brick where it lay.
    refused->gameObject()->SetActive(false);
    w.world.scene().Destroy(level->gameObject());
    w.world.Step();
    level = makeLevel();
    // Reads the saved spots and fills looseBricks again.
    level->InitializeLevel(nullptr, nullptr);
    ASSERT_EQ(level->looseBricks.size(), 1u);
    Collectible* restored = level->looseBricks[0].get();
    EXPECT_TRUE(restored->gameObject()->activeSelf());
    EXPECT_NEAR(restored->transform()->position().x, 6.f, 1e-4f);
    EXPECT_NEAR(restored->transform()->position().z, 22.5f, 1e-4f);
    w.world.StepSeconds(0.5f);
    EXPECT_LT(restored->transform()->position().y, 2.f) << "it falls, never hanging in the air";

    // Picked up once there is room: counted and gone from the level's list in one change.
    w.stack->currentStackCapacity = 3;
    w.stack->CollectObject(restored);
    EXPECT_EQ(w.stack->BrickCount(), 2);
    EXPECT_TRUE(level->looseBricks.empty());
    // An empty list removes the key instead of saving an empty array.
    EXPECT_FALSE(wy::Prefs::HasKey("L_looseBricks"));

    // Leaving the level takes what still lies there back to the pool.
    w.world.StepSeconds(0.7f);
    // Two bricks are carried by now, so a capacity of 2 makes the stack full again.
    w.stack->currentStackCapacity = 2;
    Collectible* left = w.Lying(K::Brick, wy::Vec3(1.f, 3.f, 20.f));
    w.stack->CollectFromBuilding(left);
    ASSERT_EQ(level->looseBricks.size(), 1u);
    // Clears the saved key as well as the bricks, so a later visit to the level does not bring
    // them back.
    level->LeaveScene();
    EXPECT_FALSE(left->gameObject()->activeSelf());
    EXPECT_TRUE(level->looseBricks.empty());
    EXPECT_FALSE(wy::Prefs::HasKey("L_looseBricks"));
}

TEST(StackControl, ABuildAreaStepSendsTheTopmostOfEachNeededKindAndTheRestDrop) {
    struct Case {
        const char* name;
        std::vector<K> carried;  // bottom first
        int bricks, cement, grass, wood;
        std::vector<K> left;
        size_t leavingIndex;  // where the one checked item sat
    };
    // One step sends at most one item of each needed kind. In the case "one of each" the upper
    // brick, the grass, the cement and the wood leave, and the lower brick remains. Index 99 lies
    // beyond the carried items and means that no leaving item is checked.
    const std::vector<Case> cases = {
        {"bricks only", {K::Cement, K::Brick, K::Cement}, 5, 0, 0, 0, {K::Cement, K::Cement}, 1},
        {"topmost brick", {K::Brick, K::Cement, K::Brick}, 5, 0, 0, 0, {K::Brick, K::Cement}, 2},
        {"one of each", {K::Wood, K::Cement, K::Grass, K::Brick, K::Brick}, 5, 5, 5, 5, {K::Brick}, 4},
        {"nothing wanted carried", {K::Grass, K::Wood}, 5, 0, 0, 0, {K::Grass, K::Wood}, 99},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ItemsWorld w;
        Site site(w.world.scene(), "L", "Shop");
        site.Needs(c.bricks, c.cement, c.grass, c.wood).Load();
        w.Carry(c.carried);
        // Fetched before the step, because spending removes entries and shifts the indices.
        Collectible* leaving =
            c.leavingIndex < c.carried.size() ? w.stack->collectedItems[c.leavingIndex].get() : nullptr;
        // Set by hand here; in the trigger test at the end the spender's contact does it.
        w.stack->interactedBuildArea = site.area;

        w.stack->SpendingMaterial();

        EXPECT_EQ(w.CarriedKinds(), c.left);
        // No frame has passed since the step, so the remaining items must move down to their new
        // seats at once, not by a flight.
        for (size_t i = 0; i < w.stack->collectedItems.size(); ++i)
            ExpectAt(w.stack->collectedItems[i].get(), w.stack->stackPoints[i].get());
        if (leaving) {
            EXPECT_EQ(leaving->transform()->parent(), w.spentParent);
            EXPECT_EQ(leaving->targetBuildArea.get(), site.area);
        }
        const int sent = int(c.carried.size() - c.left.size());
        // The site books items when they are sent, so the sum is already right while they are in
        // the air. For "one of each" that is 5 - 1 = 4.
        EXPECT_EQ(site.area->currentBricks + site.area->currentCement + site.area->currentGrass +
                      site.area->currentWood,
                  sent);
        EXPECT_EQ(w.stack->CurrentStackIndex(), int(c.left.size()));
        EXPECT_EQ(wy::Prefs::GetInt("PlayerBrickCount"), w.stack->BrickCount());
        EXPECT_EQ(wy::Prefs::GetInt("L_Shopcurrent_bricks"), site.area->currentBricks);
    }
}

TEST(StackControl, GKeyAddsGoldSavedAndShownAtOnce) {
    ItemsWorld w;
    w.world.SetKey(wy::Key::G, true);
    // The key stays down for two frames: adding on every frame it is held would give 70 instead of
    // 35.
    w.world.Step();
    w.world.Step();
    w.world.SetKey(wy::Key::G, false);
    w.world.Step();
    EXPECT_EQ(w.stack->GoldCount(), 35) << "once per press";
    EXPECT_EQ(wy::Prefs::GetInt("PlayerGoldCount"), 35);
    EXPECT_EQ(w.stack->goldText->text, "35");
}

TEST(StackControl, BaseEconomyStepsPayGoldFromThePoolStashBricksAndSellTheTopItem) {
    ItemsWorld w;
    StackControl& stack = *w.stack;
    wy::Scene& s = w.world.scene();
    wy::Transform* pad = s.CreateObject("Pad")->transform();
    pad->SetPosition(wy::Vec3(0.f, 0.f, 8.f));
    stack.goldSpawnPoint = s.CreateObject("GoldSpawn")->transform();
    int received = 0;
    // Counts the calls made to the receiver, whichever step makes them.
    auto receive = [&] { ++received; };

    stack.PayGold(pad, receive, true);
    EXPECT_EQ(received, 0) << "no gold, no payment";
    stack.SetGoldCount(2);
    stack.PayGold(pad, receive, false);
    // No frame has run since the call, so the receiver is told at payment and not when the coin
    // lands.
    EXPECT_EQ(received, 1);
    EXPECT_EQ(wy::Prefs::GetInt("PlayerGoldCount"), 1);
    wy::GameObject* coin = nullptr;
    // One coin is in flight, so the single active object in the gold pool is the one just paid.
    for (auto& gold : w.pools->goldPool)
        if (gold->activeSelf()) coin = gold.get();
    ASSERT_NE(coin, nullptr);
    w.world.StepSeconds(1.f);
    EXPECT_FALSE(coin->activeSelf()) << "landed at the pad and went back to its pool";

    w.Carry({K::Brick, K::Cement, K::Brick, K::Gold});
    bool room = false;
    // The lambda reads room at each call, so changing the variable is enough to open the factory.
    stack.StashOneBrick([&] { return room; }, receive, pad);
    EXPECT_EQ(stack.collectedItems.size(), 4u) << "a full factory takes nothing";
    room = true;
    stack.StashOneBrick([&] { return room; }, receive, pad);
    // The brick at index 2 went although gold lay above it: stashing takes the topmost brick, not
    // the topmost item.
    EXPECT_EQ(w.CarriedKinds(), (std::vector<K>{K::Brick, K::Cement, K::Gold}));
    EXPECT_EQ(stack.BrickCount(), 1);

    received = 0;
    // Stands at 2: one left after the payment and one for the carried gold item.
    const int gold = stack.GoldCount();
    stack.ExchangeTopItem(receive, pad);
    // The first call sells the gold on top, the second the cement below it, which leaves the lone
    // brick.
    stack.ExchangeTopItem(receive, pad);
    EXPECT_EQ(received, 2);
    EXPECT_EQ(stack.GoldCount(), gold) << "a carried gold item is sold without lowering the count";
    EXPECT_EQ(stack.CementCount(), 0);
    EXPECT_EQ(w.CarriedKinds(), (std::vector<K>{K::Brick}));
}

// The vehicle's two volumes on real trigger contacts: the collector picks up, the spender pays a site.
TEST(StackControl, VehicleVolumesCollectAndSpendThroughTriggers) {
    ItemsWorld w;
    wy::Scene& s = w.world.scene();
    // The body sits on the vehicle and the two volumes are its children. Being kinematic, it stays
    // where the test puts it instead of falling.
    w.vehicle->AddComponent<wy::Rigidbody>()->isKinematic = true;
    wy::GameObject* collector = s.CreateObject("Collector", w.vehicle->transform());
    auto* pickUp = collector->AddComponent<wy::BoxCollider>();
    pickUp->isTrigger = true;
    pickUp->size = wy::Vec3(3.f);
    collector->AddComponent<ObjectCollector>()->stackControl = w.stack;
    wy::GameObject* spender = s.CreateObject("Spender", w.vehicle->transform());
    auto* volume = spender->AddComponent<wy::BoxCollider>();
    volume->isTrigger = true;
    volume->size = wy::Vec3(1.f);
    spender->AddComponent<Spender>()->stackControl = w.stack;

    Site site(s, "L", "Shop");
    site.Needs(3).Load();
    // Lets the new components have a frame before any brick lies in their reach.
    w.world.Step();
    // Laid along z from 0 to 0.8, close to the vehicle, so that the collector's volume touches
    // them without any driving.
    for (int i = 0; i < 5; ++i) w.Lying(K::Brick, wy::Vec3(0.5f, 0.f, 0.2f * float(i)));
    w.world.StepSeconds(0.7f);
    EXPECT_EQ(w.stack->BrickCount(), 5);

    // Placed right on the site, so the spender's volume overlaps the area's trigger on the next
    // physics steps.
    w.vehicle->transform()->SetPosition(site.object->transform()->position());
    w.world.StepSeconds(0.2f);
    EXPECT_EQ(w.stack->interactedBuildArea.get(), site.area);
    EXPECT_EQ(site.area->currentBricks, 3) << "one per physics step, stopping at the need";
    EXPECT_EQ(w.stack->BrickCount(), 2);
    // The three bricks are booked but still flying, so nothing shows on the site yet.
    EXPECT_EQ(site.area->VisualCount(K::Brick), 0);
    w.world.StepSeconds(1.f);
    EXPECT_EQ(site.area->VisualCount(K::Brick), 3);
    EXPECT_TRUE(site.area->completed());
    EXPECT_EQ(w.stack->BrickCount(), 2) << "a complete site takes nothing more";
}

}  // namespace
}  // namespace game
