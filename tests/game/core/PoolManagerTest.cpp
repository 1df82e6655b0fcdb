/*
 * Drives PoolManager through a small items world whose poolCount sets how many items each
 * prefilled pool starts with. The tests take items through the per-kind getters, hide them to
 * stand for a return, and take again, so a hidden item is what the pool regards as free. They also
 * read the pool vectors directly, to tell a reused item from an appended one.
 */
#include <gtest/gtest.h>

#include "game/core/PoolManager.h"
#include "game/items/Collectible.h"
#include "items/ItemsWorld.h"

namespace game {
namespace {

using test::ItemsWorld;

TEST(PoolManager, EmptyPoolsGrowOneItemAtATimeAndReuseTheFirstHiddenOne) {
    ItemsWorld w({.poolCount = 0});
    PoolManager& pools = *w.pools;
    EXPECT_TRUE(pools.brickPool.empty());

    wy::GameObject* first = pools.GetBrickFromPool();
    wy::GameObject* second = pools.GetBrickFromPool();
    EXPECT_NE(first, second);
    EXPECT_EQ(pools.brickPool.size(), 2u);
    EXPECT_TRUE(first->activeSelf() && second->activeSelf());
    EXPECT_EQ(first->transform()->parent(), pools.poolParent.get());

    // Hidden in reverse order on purpose: a pool that reused the most or least recently hidden
    // item could still look right in one order, but index 0 is the expected answer here whichever
    // was hidden last.
    second->SetActive(false);
    first->SetActive(false);
    EXPECT_EQ(pools.GetBrickFromPool(), first) << "the scan starts at index 0";
    EXPECT_EQ(pools.brickPool.size(), 2u);
}

TEST(PoolManager, InitializeFillsFourPoolsHiddenAndTakingPastThemAppends) {
    ItemsWorld w({.poolCount = 3});
    PoolManager& pools = *w.pools;
    for (auto* pool : {&pools.grassPool, &pools.goldPool, &pools.brickPool, &pools.cementPool}) {
        ASSERT_EQ(pool->size(), 3u);
        for (auto& item : *pool) EXPECT_FALSE(item->activeSelf());
    }
    EXPECT_TRUE(pools.woodPool.empty()) << "wood is never filled";

    // Three calls use up the three hidden items and the fourth finds none, so it appends and the
    // size becomes 4.
    for (int i = 0; i < 4; ++i) pools.GetBrickFromPool();
    EXPECT_EQ(pools.brickPool.size(), 4u);
    pools.GetWoodFromPool();
    EXPECT_EQ(pools.woodPool.size(), 1u);
}

TEST(PoolManager, TakenItemsFollowTheirKindsRules) {
    struct Case {
        CollectibleType kind;
        wy::GameObject* (PoolManager::*take)();
        bool scaleReset;
        bool colliderOn;
    };
    const Case cases[] = {
        {CollectibleType::Brick, &PoolManager::GetBrickFromPool, true, true},
        {CollectibleType::Cement, &PoolManager::GetCementFromPool, true, true},
        {CollectibleType::Grass, &PoolManager::GetGrassFromPool, false, true},
        {CollectibleType::Gold, &PoolManager::GetGoldFromPool, true, false},
        {CollectibleType::Wood, &PoolManager::GetWoodFromPool, true, true},
    };
    // One item per prefilled pool and none for wood, so the first take below reuses an item for
    // four kinds and creates one for wood; the second take must return that same item for all
    // five.
    ItemsWorld w({.poolCount = 1});
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.kind));
        wy::GameObject* item = (w.pools->*c.take)();
        auto* collectible = item->GetComponent<Collectible>();
        ASSERT_NE(collectible, nullptr);
        EXPECT_EQ(collectible->type, c.kind) << "a pool's items are of its kind";

        // Its last use shrank it and left its volume on; then it went back to the pool.
        item->transform()->SetLocalScale(wy::Vec3(0.2f));
        collectible->EnableCollider();
        item->SetActive(false);

        EXPECT_EQ((w.pools->*c.take)(), item);
        EXPECT_TRUE(item->activeInHierarchy());
        // A reset gives back the full scale of 1; grass keeps the 0.2 set above, so whatever scale
        // it was left with survives reuse.
        EXPECT_EQ(item->transform()->localScale(), c.scaleReset ? wy::Vec3(1.f) : wy::Vec3(0.2f));
        EXPECT_EQ(item->GetComponent<wy::Collider>()->enabled(), c.colliderOn);
    }
}

TEST(PoolManager, ADestroyedPoolItemIsReplacedNotHandedOut) {
    ItemsWorld w({.poolCount = 2});
    wy::GameObject* doomed = w.pools->brickPool[0].get();
    w.world.scene().Destroy(doomed);
    w.world.Step();

    wy::GameObject* item = w.pools->GetBrickFromPool();
    ASSERT_NE(item, nullptr);
    EXPECT_TRUE(item->activeInHierarchy());
    // The slot of the destroyed item is filled again in place: the new item sits at index 0 and
    // the size stays 2, rather than growing to 3.
    EXPECT_EQ(w.pools->brickPool[0].get(), item);
    EXPECT_EQ(w.pools->brickPool.size(), 2u);
}

}  // namespace
}  // namespace game
