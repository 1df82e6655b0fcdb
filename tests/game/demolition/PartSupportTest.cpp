#include <gtest/gtest.h>

#include "DemolitionRig.h"

namespace game {
namespace {

using test::DemolitionWorld;

// A bridge of unit bricks: two pillars two high at x = 0 and x = 2 under a deck of three.
//   deck:    4 5 6
//   pillars: 2 . 3
//            0 . 1
TEST(PartSupport, PartsFallWhenNothingHoldsThemUpAndCountOnlyWhenTheBreakerTouchesThem) {
    DemolitionWorld w;
    BuildingPartedCollision* building = w.Building("Bridge", 7, 1, {20.f, 0.f, 0.f});
    const wy::Vec3 places[] = {{0, 0.5f, 0}, {2, 0.5f, 0}, {0, 1.5f, 0}, {2, 1.5f, 0},
                               {0, 2.5f, 0}, {1, 2.5f, 0}, {2, 2.5f, 0}};
    std::vector<Bricks*> parts;  // by place: the building sorts its own list by height
    for (int i = 0; i < 7; ++i) {
        wy::Transform* part = building->BuildingParts[size_t(i)]->transform();
        part->SetLocalPosition(places[i]);
        part->SetLocalScale(wy::Vec3(1.f));
        parts.push_back(DemolitionWorld::Part(building, i));
    }
    w.world.Step();
    auto falling = [&] {
        std::vector<int> out;
        for (int i = 0; i < 7; ++i)
            if (parts[size_t(i)]->dropped()) out.push_back(i);
        return out;
    };
    auto kinematic = [&](int i) { return parts[size_t(i)]->brickRB->isKinematic; };

    parts[0]->EnableBrickPhysics();
    EXPECT_EQ(falling(), std::vector<int>{}) << "the deck still joins the left pillar to the right one";
    EXPECT_TRUE(kinematic(2));

    parts[1]->EnableBrickPhysics();
    EXPECT_EQ(falling(), (std::vector<int>{2, 3, 4, 5, 6})) << "nothing stands on the ground any more";
    for (int i : {2, 3, 4, 5, 6}) EXPECT_FALSE(kinematic(i)) << i;
    EXPECT_EQ(building->collapseCount, 2) << "a fall is not a contact";
    EXPECT_FALSE(parts[4]->timerStarted) << "waits for the breaker or the collapse";

    parts[4]->EnableBrickPhysics();
    EXPECT_EQ(building->collapseCount, 3) << "the breaker reaching a fallen part counts it";
    EXPECT_TRUE(parts[4]->timerStarted);
}

}  // namespace
}  // namespace game
