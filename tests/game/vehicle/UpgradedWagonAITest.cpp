#include <cmath>
#include <string>

#include <glm/glm.hpp>

#include <gtest/gtest.h>

#include "game/modes/VehicleFunctions.h"
#include "game/vehicle/UpgradedWagonAI.h"
#include "game/vehicle/VehicleMovement.h"
#include "support/TestWorld.h"

namespace game {
namespace {

using wy::GameObject;
using wy::Vec3;

// A vehicle in a yard with a car, and the extra wagon hung under the vehicle 4 m behind the point on
// the car it trails; the point faces +x while the wagon faces +z. The vehicle's movement is there
// only for its HasSpeed.
struct TrainRig {
    wy::test::TestWorld world;
    GameObject* yard = nullptr;
    GameObject* vehicle = nullptr;
    GameObject* car = nullptr;
    wy::Transform* point = nullptr;
    UpgradedWagonAI* wagon = nullptr;
    VehicleMovement* movement = nullptr;

    explicit TrainRig(float startDistance = 4.f) {
        wy::Scene& scene = world.scene();
        yard = scene.CreateObject("Yard");
        vehicle = scene.CreateObject("Vehicle", yard->transform());
        movement = vehicle->AddComponent<VehicleMovement>();
        movement->SetEnabled(false);
        car = scene.CreateObject("Car", vehicle->transform());
        point = scene.CreateObject("Tow", car->transform())->transform();
        point->SetRotation(wy::math::Euler({0.f, 90.f, 0.f}));
        GameObject* extra = scene.CreateObject("Extra", vehicle->transform());
        extra->transform()->SetPosition({0.f, 0.f, -startDistance});
        wagon = extra->AddComponent<UpgradedWagonAI>();
        wagon->Locomotive = point;
        wagon->Speed = 3.f;
        wagon->RotSpeed = 90.f;
        world.Step();
    }
    ~TrainRig() { VehicleFunctions::insideOfBuilding = false; }

    float distance() const { return glm::distance(wagon->transform()->position(), point->position()); }
    float turned() const { return wy::math::Angle(wagon->transform()->rotation(), wy::Quat(1, 0, 0, 0)); }
};

TEST(UpgradedWagonAI, LeavesTheTrainForItsGrandparentOnceKeepingItsPlace) {
    TrainRig rig;
    EXPECT_EQ(rig.wagon->transform()->parent(), rig.yard->transform()) << "the vehicle's parent";
    EXPECT_NEAR(rig.wagon->transform()->position().z, -4.f + 4.f * 3.f / 60.f, 1e-4f)
        << "from where it stood";
    rig.vehicle->transform()->SetPosition({5.f, 0.f, 0.f});
    rig.world.Step();
    EXPECT_LT(rig.wagon->transform()->position().x, 1.f) << "no longer carried rigidly by the vehicle";

    // Shown again, it stays where it is instead of climbing another level of the scene.
    GameObject* holder = rig.world.scene().CreateObject("Holder");
    rig.wagon->transform()->SetParent(holder->transform());
    rig.wagon->gameObject()->SetActive(false);
    rig.wagon->gameObject()->SetActive(true);
    EXPECT_EQ(rig.wagon->transform()->parent(), holder->transform());
}

// It always closes the distance; it turns towards the point's heading only while the vehicle is
// driving and not inside a building.
TEST(UpgradedWagonAI, ClosesTheDistanceAndTurnsOnlyWhileDrivingOutsideBuildings) {
    const struct {
        const char* name;
        bool hasSpeed, insideBuilding, turns;
    } cases[] = {{"driving", true, false, true},
                 {"inside a building", true, true, false},
                 {"joystick not deflected", false, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TrainRig rig;
        rig.movement->HasSpeed = c.hasSpeed;
        VehicleFunctions::insideOfBuilding = c.insideBuilding;
        const float before = rig.distance();
        rig.world.Step(30);
        EXPECT_NEAR(rig.distance(), before * std::pow(1.f - 3.f / 60.f, 30.f), 0.01f)
            << "3 per second of the way";
        if (c.turns)
            EXPECT_NEAR(rig.turned(), 45.f, 2.f) << "90 degrees a second for half a second";
        else
            EXPECT_LT(rig.turned(), 1e-3f);
    }
}

TEST(UpgradedWagonAI, StandsStillOnceWithinHalfAMetre) {
    TrainRig rig;
    rig.world.StepSeconds(3.f);
    EXPECT_LE(rig.distance(), UpgradedWagonAI::kStandDistance);
    EXPECT_GT(rig.distance(), UpgradedWagonAI::kStandDistance * (1.f - 3.f / 60.f) - 1e-4f)
        << "no step past it";
    const Vec3 resting = rig.wagon->transform()->position();
    rig.world.Step(60);
    EXPECT_EQ(rig.wagon->transform()->position(), resting);

    TrainRig near(0.4f);
    const Vec3 start = near.wagon->transform()->position();
    near.world.Step(60);
    EXPECT_EQ(near.wagon->transform()->position(), start) << "already within half a metre";
}

}  // namespace
}  // namespace game
