#include <gtest/gtest.h>

#include "DemolitionRig.h"

namespace game {
namespace {

using test::DemolitionWorld;

// A building of unit bricks laid at the given places, by place (the building sorts its own list).
struct Laid {
    DemolitionWorld w;
    std::vector<Bricks*> parts;
    BuildingPartedCollision* building = nullptr;

    explicit Laid(const std::vector<wy::Vec3>& places) {
        building = w.Building("Laid", int(places.size()), 1, {20.f, 0.f, 0.f});
        for (size_t i = 0; i < places.size(); ++i) {
            wy::Transform* part = building->BuildingParts[i]->transform();
            part->SetLocalPosition(places[i]);
            part->SetLocalScale(wy::Vec3(1.f));
            parts.push_back(DemolitionWorld::Part(building, int(i)));
        }
        w.world.Step();
    }
    std::vector<int> Falling() const {
        std::vector<int> out;
        for (size_t i = 0; i < parts.size(); ++i)
            if (parts[i]->dropped()) out.push_back(int(i));
        return out;
    }
};

// A bridge: two pillars two high at x = 0 and x = 2 under a deck of three.
//   deck:    4 5 6
//   pillars: 2 . 3
//            0 . 1
TEST(PartSupport, PartsFallWhenNothingHoldsThemUpAndCountOnlyWhenTheBreakerTouchesThem) {
    Laid b(
        {{0, 0.5f, 0}, {2, 0.5f, 0}, {0, 1.5f, 0}, {2, 1.5f, 0}, {0, 2.5f, 0}, {1, 2.5f, 0}, {2, 2.5f, 0}});
    auto kinematic = [&](int i) { return b.parts[size_t(i)]->brickRB->isKinematic; };

    b.parts[0]->EnableBrickPhysics();
    EXPECT_EQ(b.Falling(), std::vector<int>{2})
        << "the deck stays on the right pillar, what hangs from it falls";
    EXPECT_TRUE(kinematic(4));

    b.parts[1]->EnableBrickPhysics();
    EXPECT_EQ(b.Falling(), (std::vector<int>{2, 3, 4, 5, 6})) << "nothing stands on the ground any more";
    for (int i : {3, 4, 5, 6}) EXPECT_FALSE(kinematic(i)) << i;
    EXPECT_EQ(b.building->collapseCount, 2) << "a fall is not a contact";
    EXPECT_FALSE(b.parts[4]->timerStarted) << "waits for the breaker or the collapse";

    b.parts[4]->EnableBrickPhysics();
    EXPECT_EQ(b.building->collapseCount, 3) << "the breaker reaching a fallen part counts it";
    EXPECT_TRUE(b.parts[4]->timerStarted);
}

// A roof of six over two walls at its ends; the right wall's foot knocked out leaves the roof held from
// the left alone.
//   roof:  3 4 5 6 7 8
//   walls: 1 . . . . 2
//          0 . . . . 9
TEST(PartSupport, APartHeldOnlyFromTheSideReachesTwoPartsOut) {
    std::vector<wy::Vec3> places = {{0, 0.5f, 0}, {0, 1.5f, 0}, {5, 1.5f, 0}};
    for (int x = 0; x < 6; ++x) places.push_back({float(x), 2.5f, 0});
    places.push_back({5, 0.5f, 0});
    Laid b(places);

    b.parts[9]->EnableBrickPhysics();
    EXPECT_EQ(b.Falling(), (std::vector<int>{2, 6, 7, 8}))
        << "the roof stays two parts out from the left wall; the rest and the wall hanging from it fall";
}

}  // namespace
}  // namespace game
