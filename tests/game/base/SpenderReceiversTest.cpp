/*
 * Parks a vehicle with a spending trigger volume on four kinds of base receiver in turn and checks
 * how much gold and how many carried items change hands per physics step. Each case builds a fresh
 * world holding all four receivers, moves the vehicle onto one of them and steps until the stack
 * reports a contact. The change in the stack's totals is then compared with the fixed updates seen
 * by a counter component, so the result does not depend on how many physics steps one world step
 * runs.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "base/BaseWorld.h"
#include "game/base/ExchangeArea.h"
#include "game/items/Spender.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/Component.h"

namespace game {
namespace {

using test::Factory;
using test::ItemsWorld;
using K = CollectibleType;

// Counts physics steps.
struct PhysicsStepCounter : wy::Component {
    int steps = 0;
    void FixedUpdate() override { ++steps; }
    WY_COMPONENT(PhysicsStepCounter, 0, steps)
};

// The vehicle's spending volume parked on each base receiver: every physics step of staying pays it
// at its own rate.
TEST(Spender, EachBaseReceiverIsPaidAtItsOwnRatePerPhysicsStep) {
    struct Case {
        std::string name;
        // A negative value means the vehicle gains gold: at the exchange five items leave and five
        // gold arrive in each step.
        int goldPerStep;   // taken from the gold count
        int itemsPerStep;  // taken off the carried stack
    };
    const std::vector<Case> cases = {
        {"pad", 5, 0},
        {"factory point", 1, 0},
        {"stash", 0, 1},
        {"exchange", -5, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ItemsWorld w(ItemsWorld::Options{4, 40, 40});
        wy::Scene& s = w.world.scene();
        w.vehicle->AddComponent<wy::Rigidbody>()->isKinematic = true;
        wy::GameObject* spender = s.CreateObject("Spender", w.vehicle->transform());
        auto* volume = spender->AddComponent<wy::BoxCollider>();
        volume->isTrigger = true;
        volume->size = wy::Vec3(1.f);
        spender->AddComponent<Spender>()->stackControl = w.stack;
        w.stack->goldSpawnPoint = w.vehicle->transform();

        auto* counter = s.CreateObject("Counter")->AddComponent<PhysicsStepCounter>();
        Factory farm(s);
        farm.f->GiveFrequence = 100.f;
        // More than the 40 bricks carried, so the stash cannot fill up and lower the measured
        // rate.
        farm.f->defaultStashCapacity = 100;
        farm.f->Initialize();
        wy::GameObject* padObject = s.CreateObject("Pad");
        padObject->tag = "BaseBuildArea";
        padObject->transform()->SetPosition(wy::Vec3(-20.f, 0.f, 0.f));
        padObject->AddComponent<wy::BoxCollider>()->isTrigger = true;
        auto* pad = padObject->AddComponent<BaseBuildArea>();
        pad->BUILD_AREA_NAME = "Pad";
        // At 5 gold a step this lasts 20 physics steps; a pad that filled up while being measured
        // would take less than its rate.
        pad->goldNeeded = 100;
        pad->Initialize();
        wy::GameObject* exchangeObject = s.CreateObject("Exchange");
        exchangeObject->tag = "ExchangeArea";
        exchangeObject->transform()->SetPosition(wy::Vec3(-20.f, 0.f, 20.f));
        exchangeObject->AddComponent<wy::BoxCollider>()->isTrigger = true;
        exchangeObject->AddComponent<ExchangeArea>();

        w.stack->SetGoldCount(200);
        // At the exchange's 5 a step, 40 bricks last 8 physics steps, so the stack must not run
        // out before the second reading.
        w.Carry(std::vector<K>(40, K::Brick));

        const wy::Vec3 at = c.name == "pad"             ? padObject->transform()->position()
                            : c.name == "factory point" ? farm.point->transform()->position()
                            : c.name == "stash"         ? farm.stash->transform()->position()
                                                        : exchangeObject->transform()->position();
        w.vehicle->transform()->SetPosition(at);
        auto entered = [&] {
            return w.stack->interactedBaseBuildArea || w.stack->interactedFactoryUpgradePoint ||
                   w.stack->interactedStashArea || w.stack->interactedExchangeArea;
        };
        // The limit of 10 world steps keeps a missed contact from looping forever; the assertion
        // below then ends the test.
        for (int i = 0; i < 10 && !entered(); ++i) w.world.Step();
        ASSERT_TRUE(entered());
        // Read after contact, so anything paid while entering is left out of the measurement.
        const int steps = counter->steps;
        const int gold = w.stack->GoldCount();
        const int items = int(w.stack->collectedItems.size());
        w.world.Step(4);
        const int stayed = counter->steps - steps;
        // With a single step, a one-off payment on entry could pass for a rate.
        ASSERT_GT(stayed, 1);
        EXPECT_EQ(gold - w.stack->GoldCount(), c.goldPerStep * stayed);
        EXPECT_EQ(items - int(w.stack->collectedItems.size()), c.itemsPerStep * stayed);
    }
}

}  // namespace
}  // namespace game
