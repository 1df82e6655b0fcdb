/*
 * Checks the flights of a single Collectible by starting one, stepping a simulated world frame by
 * frame and looking at the item on the way. Each test builds its own ItemsWorld and then steps
 * once, so the new item has had its first frame before a flight starts. The checks follow the
 * phases of a flight: a vertical rise that enlarges the item, a travel to the target, and a
 * landing that seats the item or deactivates it. Waiting times are chosen to stop inside a given
 * phase, so changing a flight's duration means revisiting them.
 */
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/items/Collectible.h"
#include "items/ItemsWorld.h"
#include "platform/core/Log.h"
#include "platform/physics/Rigidbody.h"

namespace game {
namespace {

using test::ItemsWorld;
using test::Site;

constexpr float kEps = 1e-4f;

// The tolerance holds for each axis separately, not for the distance, and a failure therefore
// names the axis that is off.
void ExpectNear(const wy::Vec3& a, const wy::Vec3& b, float eps = kEps) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// A bare item in the world, outside any pool: its first frame takes its scale as the default.
Collectible* MakeItem(wy::Scene& s, const wy::Vec3& at, float scale) {
    wy::GameObject* o = s.CreateObject("Item");
    o->tag = "Collectible";
    o->transform()->SetPosition(at);
    o->transform()->SetLocalScale(wy::Vec3(scale));
    // Gravity starts off, so the later check that EnablePhysics turns it on cannot pass by
    // default.
    o->AddComponent<wy::Rigidbody>()->useGravity = false;
    o->AddComponent<wy::BoxCollider>()->size = wy::Vec3(0.3f);
    // Added last, so that the body and the collider are already on the object when the item
    // arrives.
    return o->AddComponent<Collectible>();
}

// Records log lines for as long as it lives. The listener holds this object's address, so an
// instance must stay where it was created; the destructor unregisters it before the address goes
// stale.
struct LogLines {
    LogLines()
        : id(wy::Log::AddListener([this](wy::LogLevel, std::string_view t) { lines.emplace_back(t); })) {}
    ~LogLines() { wy::Log::RemoveListener(id); }
    // Compares whole lines, so the text must include any colour tags.
    bool Has(const std::string& text) const {
        for (auto& l : lines)
            if (l == text) return true;
        return false;
    }
    // Must stay declared above id: members are built in declaration order, and the initializer of
    // id registers a listener that writes into this vector.
    std::vector<std::string> lines;
    int id;
};

TEST(CollectibleFlight, PickUpRisesOverItsOwnSpotFollowsTheStackAndEndsSeatedAtScaleOne) {
    ItemsWorld w;
    wy::Scene& s = w.world.scene();
    wy::Transform* point = s.CreateObject("Point")->transform();
    point->SetPosition(wy::Vec3(0.f, 2.f, 0.f));
    point->SetEulerAngles(wy::Vec3(0.f, 90.f, 0.f));
    // The item starts at height 5, above the rise goal of 2 + 1.5 = 3.5, so here the "rise" moves
    // it down.
    Collectible* item = MakeItem(s, wy::Vec3(3.f, 5.f, 1.f), 2.f);
    w.world.Step();
    ASSERT_TRUE(item->_rigidBody && item->_rigidBody->isKinematic) << "lying items wait for EnablePhysics";
    EXPECT_EQ(item->defaultScale, wy::Vec3(2.f));

    item->GoToStackPosition(point);
    EXPECT_FALSE(item->_collider->enabled());
    EXPECT_TRUE(item->_collectProcess);
    // Rise: straight down towards 1.5 above the stack point, never quite reaching it.
    float lastY = item->transform()->position().y;
    for (int i = 0; i < 17; ++i) {
        w.world.Step();
        const wy::Vec3 p = item->transform()->position();
        EXPECT_FLOAT_EQ(p.x, 3.f);
        EXPECT_FLOAT_EQ(p.z, 1.f);
        EXPECT_LE(p.y, lastY);
        EXPECT_GT(p.y, 3.5f);
        lastY = p.y;
    }
    // Travel: shrinks back towards the default scale and follows the moving point.
    w.world.Step(3);
    const float midScale = item->transform()->localScale().x;
    EXPECT_GT(midScale, 2.f);
    EXPECT_LT(midScale, 3.f);
    // Moved during the travel: landing at the new spot shows that the target is read while flying,
    // not just once at the start.
    point->SetPosition(wy::Vec3(-1.f, 2.f, 4.f));
    w.world.StepSeconds(0.3f);

    EXPECT_FALSE(item->_collectProcess);
    ExpectNear(item->transform()->position(), wy::Vec3(-1.f, 2.f, 4.f));
    EXPECT_LT(wy::math::Angle(item->transform()->rotation(), point->rotation()), 0.01f);
    EXPECT_EQ(item->transform()->localScale(), wy::Vec3(1.f)) << "not the default scale";
}

TEST(CollectibleFlight, RisesBeforeAReceiverGoStraightUpAndKeepXZ) {
    struct Case {
        const char* name;
        // A plain function pointer is enough because the lambdas below capture nothing.
        void (*start)(Collectible&, wy::Transform*);
    };
    const Case cases[] = {
        {"from building", [](Collectible& c, wy::Transform* t) { c.GoToStackPositionFromBuilding(t); }},
        {"spend", [](Collectible& c, wy::Transform* t) { c.GoToSpendPosition(t, false, true); }},
        {"factory purchase", [](Collectible& c, wy::Transform* t) { c.GoToFactoryPurchasePosition(t); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ItemsWorld w;
        wy::Scene& s = w.world.scene();
        wy::Transform* target = s.CreateObject("Target")->transform();
        // Differs from the item in x and z, so any early sideways move would show, while both
        // heights are 1.
        target->SetPosition(wy::Vec3(-6.f, 1.f, 3.f));
        Collectible* item = MakeItem(s, wy::Vec3(2.f, 1.f, -2.f), 1.f);
        w.world.Step();
        c.start(*item, target);
        for (int i = 0; i < 17; ++i) {
            w.world.Step();
            const wy::Vec3 p = item->transform()->position();
            EXPECT_FLOAT_EQ(p.x, 2.f);
            EXPECT_FLOAT_EQ(p.z, -2.f);
            EXPECT_LT(p.y, 3.f) << "the last rise step stops short of the top";
        }
        // The item began at scale 1, so this shows the rise enlarging it before the travel begins.
        EXPECT_GT(item->transform()->localScale().x, 1.8f);
    }
}

TEST(CollectibleFlight, ABuildAreaLandingCountsOnTheSiteAndReturnsTheItem) {
    ItemsWorld w;
    wy::Scene& s = w.world.scene();
    Site site(s, "L", "House");
    site.Needs(3).Load();
    // MakeItem sets no kind, and the landing below is counted as a brick.
    Collectible* item = MakeItem(s, wy::Vec3(0.f, 1.f, 0.f), 1.f);
    w.world.Step();

    item->GoToBuildPosition(site.area);
    EXPECT_EQ(item->targetBuildArea.get(), site.area);
    // Still in flight after 0.7 s; the next 0.2 s take it past the landing.
    w.world.StepSeconds(0.7f);
    EXPECT_TRUE(item->gameObject()->activeSelf());
    EXPECT_EQ(site.area->VisualCount(CollectibleType::Brick), 0) << "counted when it lands, not before";
    w.world.StepSeconds(0.2f);
    EXPECT_EQ(site.area->VisualCount(CollectibleType::Brick), 1);
    EXPECT_EQ(site.Text(0), "1/3");
    EXPECT_FALSE(item->gameObject()->activeSelf());
    ExpectNear(item->transform()->position(), site.object->transform()->position());
}

TEST(CollectibleFlight, ALandingWhoseSiteIsGoneStillReturnsTheItem) {
    ItemsWorld w;
    wy::Scene& s = w.world.scene();
    Site site(s, "L", "House");
    site.Needs(3).Load();
    Collectible* item = MakeItem(s, wy::Vec3(0.f, 1.f, 0.f), 1.f);
    w.world.Step();
    item->GoToBuildPosition(site.area);
    w.world.StepSeconds(0.4f);
    // Takes the site's object and its area along, as they are children of the level. The pointers
    // in site dangle from here on, so the test looks at nothing but the item.
    s.Destroy(site.levelObject);  // the level was left while the item flew
    w.world.StepSeconds(0.6f);
    EXPECT_FALSE(item->gameObject()->activeSelf());
}

struct FakeExchange {
    wy::Ref<wy::Transform> spendTargetTransform;
};

TEST(CollectibleFlight, ExchangeLandsShrunkToAQuarterAndKeepsTheStackTarget) {
    ItemsWorld w;
    wy::Scene& s = w.world.scene();
    wy::Transform* seat = s.CreateObject("Seat")->transform();
    FakeExchange exchange{s.CreateObject("Counter")->transform()};
    exchange.spendTargetTransform->SetPosition(wy::Vec3(5.f, 0.f, 5.f));
    Collectible* item = MakeItem(s, wy::Vec3(0.f, 1.f, 0.f), 1.f);
    // Set by hand to a seat the flight has no business with, so that an overwrite would be noticed
    // at the end.
    item->_targetTransform = seat;
    w.world.Step();

    item->GoToExchangePosition(&exchange);
    w.world.StepSeconds(0.3f);
    // Sampled near the end of the rise, so it may differ a little from the peak. The final
    // comparison allows 0.05 for that: a sample of 2 would accept 0.45 to 0.55.
    const wy::Vec3 risen = item->transform()->localScale();
    w.world.StepSeconds(0.3f);
    EXPECT_TRUE(item->gameObject()->activeSelf());
    w.world.StepSeconds(0.3f);
    EXPECT_FALSE(item->gameObject()->activeSelf());
    ExpectNear(item->transform()->position(), wy::Vec3(5.f, 0.f, 5.f), 1e-3f);
    ExpectNear(item->transform()->localScale(), 0.25f * risen, 0.05f);
    EXPECT_EQ(item->_targetTransform.get(), seat);
}

TEST(CollectibleFlight, AFlightToAMissingStackPointSaysSoAndStopsWithoutCrashing) {
    ItemsWorld w;
    wy::Scene& s = w.world.scene();
    // Listening has to begin before the flight starts, since the message is expected as soon as
    // the call returns.
    LogLines log;
    Collectible* item = MakeItem(s, wy::Vec3(0.f, 1.f, 0.f), 1.f);
    w.world.Step();
    item->GoToStackPositionFromBuilding(nullptr);
    EXPECT_TRUE(log.Has("<color=red>TARGET IS NULL</color>"));
    w.world.StepSeconds(0.7f);
    EXPECT_FALSE(item->_collectProcess);
    EXPECT_TRUE(item->gameObject()->activeSelf());

    // A seat destroyed in mid-travel ends the flight where it is.
    wy::GameObject* seat = s.CreateObject("Seat");
    Collectible* other = MakeItem(s, wy::Vec3(2.f, 1.f, 0.f), 1.f);
    w.world.Step();
    other->GoToStackPosition(seat->transform());
    // Long enough to be past the rise, short enough to be still travelling when the seat
    // disappears.
    w.world.StepSeconds(0.35f);
    s.Destroy(seat);
    w.world.StepSeconds(0.3f);
    EXPECT_FALSE(other->_collectProcess);
    // The rise had enlarged the item, so an aborted flight also has to put the scale back.
    EXPECT_EQ(other->transform()->localScale(), wy::Vec3(1.f));
}

TEST(CollectibleFlight, EnablePhysicsMakesTheItemAFallingBody) {
    ItemsWorld w;
    Collectible* item = MakeItem(w.world.scene(), wy::Vec3(0.f, 3.f, 0.f), 1.f);
    w.world.Step();
    // Switched off first, so that the enabled collider below is the work of EnablePhysics.
    item->DisableCollider();
    item->EnablePhysics();
    EXPECT_FALSE(item->_rigidBody->isKinematic);
    EXPECT_TRUE(item->_rigidBody->useGravity);
    EXPECT_EQ(item->_rigidBody->interpolation, wy::RigidbodyInterpolation::Interpolate);
    EXPECT_TRUE(item->_collider->enabled());
    w.world.StepSeconds(0.3f);
    EXPECT_LT(item->transform()->position().y, 3.f);
}

}  // namespace
}  // namespace game
