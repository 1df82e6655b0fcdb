/*
 * Drives a vehicle with a simulated joystick on a small navigation mesh and checks its travel,
 * wheels, engine pitch and speed limits. The stick feeds the movement component, which moves the
 * vehicle only on the mesh, while a building's difficulty against the breaker's power decides
 * whether it slows down or stops. The last test follows the upgrade warning through several
 * showings and the camera introduction it triggers. Expected values are worked out from steps of
 * 1/60 s, so changing a rate or a step count means recalculating them.
 */
#include <cmath>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/render/MeshRenderer.h"

#include "core/TutorialRig.h"
#include "game/core/GameManager.h"
#include "game/demolition/BuildingPartedCollision.h"
#include "game/demolition/DemolishControl.h"
#include "game/vehicle/CameraFollow.h"
#include "game/vehicle/VehicleMovement.h"
#include "platform/audio/AudioSource.h"
#include "platform/nav/NavMeshAgent.h"
#include "platform/nav/NavMeshSource.h"
#include "platform/nav/NavMeshSurface.h"
#include "platform/prefs/Prefs.h"
#include "platform/ui/FloatingJoystick.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIText.h"
#include "support/TestWorld.h"

namespace game {
namespace {

using wy::GameObject;

// The two speeds differ from each other and from zero, so RunSpeed alone tells which movement
// state is in force.
constexpr float kFreeSpeed = 5.f;
constexpr float kBreakSpeed = 2.f;

// A joystick over the lower half of the screen, a walkable square of ground and the vehicle on it.
struct DriveRig {
    wy::test::TestWorld world;
    GameObject* vehicle = nullptr;
    VehicleMovement* movement = nullptr;
    wy::AudioSource* engine = nullptr;
    wy::Transform* wheel = nullptr;
    DemolishControl* breaker = nullptr;
    wy::UIText* warning = nullptr;

    // The ground is centred on the origin and reaches groundSize / 2 to each side, so the default
    // of 10 puts the edge 5 units away.
    explicit DriveRig(const wy::Vec3& start = wy::Vec3(0.f), float groundSize = 10.f) {
        wy::Scene& scene = world.scene();
        wy::Transform* canvas = world.AddCanvasWithJoystick();
        GameObject* text = world.AddRect("UpgradeNeeded", canvas, {.5f, .5f}, {.5f, .5f}, {400, 100});
        warning = text->AddComponent<wy::UIText>();
        // Zero scale is the hidden state of the warning; the warning test counts a showing
        // whenever the scale rises from it.
        text->transform()->SetLocalScale(wy::Vec3(0.f));

        GameObject* level = scene.CreateObject("Level");
        auto* surface = level->AddComponent<wy::NavMeshSurface>();
        // The mesh is built by hand below, once the ground source has its kind and size and before
        // the vehicle's agent is created.
        surface->buildOnStart = false;
        GameObject* ground = scene.CreateObject("Ground", level->transform());
        // The ground box is 1 unit high, so a centre at -0.5 puts its top at height 0, where the
        // vehicle starts.
        ground->transform()->SetPosition({0.f, -0.5f, 0.f});
        auto* source = ground->AddComponent<wy::NavMeshSource>();
        source->kind = wy::NavSourceKind::Walkable;
        source->size = {groundSize, 1.f, groundSize};
        surface->BuildNavMesh();

        vehicle = scene.CreateObject("Vehicle");
        vehicle->tag = "Player";
        vehicle->transform()->SetPosition(start);
        auto* agent = vehicle->AddComponent<wy::NavMeshAgent>();
        agent->speed = 0.f;  // only the direct moves drive, so distances are exact
        engine = vehicle->AddComponent<wy::AudioSource>();
        breaker = vehicle->AddComponent<DemolishControl>();
        breaker->baseDemolishPower = 2;
        breaker->cylinderMeshes = {wy::MeshName{}};
        wheel = scene.CreateObject("Wheel", vehicle->transform())->transform();
        movement = vehicle->AddComponent<VehicleMovement>();
        // RunSpeed also holds the current speed: the movement states overwrite it, and going back
        // to Free restores the value given here.
        movement->RunSpeed = kFreeSpeed;
        movement->BreakSpeed = kBreakSpeed;
        movement->rotSpeed = 4.f;
        movement->wheels = {wheel->gameObject()};
        movement->agent = agent;
        movement->demolishControl = breaker;
        movement->upgradeNeededText = warning;
        world.Step();
    }

    wy::Vec3 position() const { return vehicle->transform()->position(); }
    // Ground distance: the agent sets the height from the mesh.
    float Travelled(const wy::Vec3& from) const {
        const wy::Vec3 d = position() - from;
        return std::sqrt(d.x * d.x + d.z * d.z);
    }
    // An angle between two rotations cannot count whole turns, so this is only meaningful for
    // small turns, such as the 83 degrees or so expected below.
    float wheelTurn() const { return wy::math::Angle(wheel->localRotation(), wy::Quat(1, 0, 0, 0)); }
};

class VehicleDriving : public ::testing::TestWithParam<bool> {};

// On the mesh the stick drives and turns the vehicle; off it only the wheels and the engine respond.
TEST_P(VehicleDriving, StickDrivesWheelsAndPitchUntilReleased) {
    const bool onMesh = GetParam();
    // The ground of 40 units ends 20 units from the origin, so a start at (100, 0, 100) is well
    // off the mesh.
    DriveRig rig(onMesh ? wy::Vec3(0.f) : wy::Vec3(100.f, 0.f, 100.f), 40.f);
    const wy::Vec3 start = rig.position();
    const wy::Quat startRotation = rig.vehicle->transform()->rotation();

    // Pressing without deflecting separates the two flags: IsMoving follows the press, while
    // HasSpeed needs a deflection.
    rig.world.Joystick(0.f, 0.f);
    rig.world.Step(10);
    EXPECT_TRUE(rig.movement->IsMoving);
    EXPECT_FALSE(rig.movement->HasSpeed) << "held without a deflection";
    EXPECT_FLOAT_EQ(rig.engine->pitch, 1.f);
    EXPECT_FLOAT_EQ(rig.wheelTurn(), 0.f);
    EXPECT_NEAR(rig.Travelled(start), 0.f, 1e-4f);

    // A part deflection, so the pitch's decay overshoots 1 on its last step and has to be settled.
    rig.world.Joystick(0.83f, 0.f);
    rig.world.Step(60);
    // The stick's real value may differ from the request by up to 0.01, so the expectations below
    // use the measured one.
    const float length = rig.movement->variableJoystick->Horizontal();
    ASSERT_NEAR(length, 0.83f, 0.01f);
    EXPECT_TRUE(rig.movement->HasSpeed);
    EXPECT_NEAR(rig.engine->pitch, 1.f + 0.5f * length, 1e-4f);
    // 60 steps of 1/60 s at 20 * 5 * 0.83 degrees a second make about 83 degrees.
    EXPECT_NEAR(rig.wheelTurn(), 60 * 20.f * kFreeSpeed * length / 60.f, 3.f)
        << "20 degrees per speed unit per second";
    if (onMesh) {
        // Speed is proportional to the deflection here: 5 * 0.83 is about 4.15 units in one
        // second.
        EXPECT_NEAR(rig.position().x - start.x, kFreeSpeed * length, 0.2f);
        EXPECT_NEAR(rig.position().z, start.z, 0.05f);
        EXPECT_GT(rig.vehicle->transform()->forward().x, 0.95f) << "turned towards the stick";
    } else {
        EXPECT_NEAR(rig.Travelled(start), 0.f, 1e-4f);
        EXPECT_LT(wy::math::Angle(rig.vehicle->transform()->rotation(), startRotation), 1e-3f);
    }

    rig.world.Joystick(0.f, 0.f);
    rig.world.Step(30);
    // HasSpeed is not cleared by centring the stick, only by letting go, and the pitch keeps its
    // raised value for as long.
    EXPECT_TRUE(rig.movement->HasSpeed) << "back to the centre while still held";
    EXPECT_NEAR(rig.engine->pitch, 1.f + 0.5f * length, 1e-4f) << "no decay while held";

    rig.world.ReleaseJoystick();
    rig.world.Step(1);
    EXPECT_FALSE(rig.movement->IsMoving);
    EXPECT_FALSE(rig.movement->HasSpeed);
    rig.world.StepSeconds(0.5f);
    // The decay has run for one step plus 0.5 s, so the pitch has dropped by about 0.26, from
    // 1.415 to about 1.157.
    EXPECT_NEAR(rig.engine->pitch, 1.f + 0.5f * length - 0.5f * (0.5f + 1.f / 60), 0.02f) << "0.5 per second";
    rig.world.StepSeconds(1.f);
    // The remaining 0.157 takes about a third of a second, so a full second leaves time to settle.
    // The comparison is exact because a pitch left slightly off 1 would count as a failure.
    EXPECT_EQ(rig.engine->pitch, 1.f) << "settles on exactly 1";
}

INSTANTIATE_TEST_SUITE_P(OnAndOffTheMesh, VehicleDriving, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "OnMesh" : "OffMesh"; });

// The first drive of a run passes the tutorial's step: a press without a deflection does not, and off
// the navigation mesh nothing drives.
TEST_P(VehicleDriving, TheFirstDrivePassesTheTutorialsStep) {
    const bool onMesh = GetParam();
    DriveRig rig(onMesh ? wy::Vec3(0.f) : wy::Vec3(100.f, 0.f, 100.f), 40.f);
    game::test::TutorialRig tutorial(rig.world.scene(), 2);
    game::test::TutorialRig::Track(rig.vehicle, 0);
    rig.world.Step();
    rig.world.Joystick(0.f, 0.f);
    rig.world.Step(10);
    EXPECT_EQ(tutorial.Shown(), 0);
    rig.world.Joystick(0.f, 1.f);
    rig.world.Step(10);
    // Both runs get the same deflection, so the mesh alone decides whether the step is passed.
    EXPECT_EQ(tutorial.Shown(), onMesh ? 1 : 0);
}

TEST(VehicleMovement, NeverDrivesOffTheNavigationMesh) {
    DriveRig rig(wy::Vec3(0.f), 10.f);
    rig.world.Joystick(1.f, 0.3f);
    rig.world.StepSeconds(4.f);  // far more than the 5 units to the edge
    // At 5 units a second, 4 s would cover about 20 units if nothing held the vehicle. The extra
    // 0.05 is tolerance at the edge, and the lower bound below rules out a vehicle that never
    // moved.
    EXPECT_LE(rig.position().x, 5.05f);
    EXPECT_GT(rig.position().x, 3.5f) << "it did drive up to the edge";
    EXPECT_TRUE(rig.movement->agent->isOnNavMesh());
}

TEST(VehicleMovement, BreakerPowerAgainstDifficultyChoosesTheSpeed) {
    struct Case {
        int difficulty;
        MovementState state;
        float speed;
    };
    // The breaker's power is 2: a building as hard as it is still demolished.
    for (const Case& c : {Case{1, MovementState::Demolish, kBreakSpeed},
                          Case{2, MovementState::Demolish, kBreakSpeed}, Case{3, MovementState::Stop, 0.f}}) {
        DriveRig rig;
        // The cases are chosen around a power of 2, so with any other value their expected states
        // would mean nothing.
        ASSERT_EQ(rig.breaker->demolishPower, 2);
        auto* building = rig.world.scene().CreateObject("House")->AddComponent<BuildingPartedCollision>();
        building->demolishDifficulty = c.difficulty;
        // Demolish is requested in every case; the call itself turns it into Stop when the
        // difficulty exceeds the power, as with 3 against 2.
        rig.movement->SetMovementStateToBreak(building, MovementState::Demolish);
        EXPECT_EQ(rig.movement->movementState, c.state) << "difficulty " << c.difficulty;
        // The state changes within the call, but RunSpeed is compared only after a step has
        // applied it.
        rig.world.Step();
        EXPECT_EQ(rig.movement->RunSpeed, c.speed) << "difficulty " << c.difficulty;
        rig.movement->movementState = MovementState::Free;
        rig.world.Step();
        EXPECT_EQ(rig.movement->RunSpeed, kFreeSpeed) << "free again after leaving";
    }
}

// Pressing on a too-hard building every frame: the warning pops once per showing; the first time it is
// re-armed only 5 s after it ends, while the camera shows the upgrade centre.
TEST(VehicleMovement, UpgradeWarningShowsOncePerCycle) {
    DriveRig rig;
    wy::Scene& scene = rig.world.scene();
    GameObject* player = rig.vehicle;
    GameObject* upgradeCentre = scene.CreateObject("UpgradeCentre");
    upgradeCentre->AddComponent<wy::MeshRenderer>();  // built, so there is something to introduce
    auto* camera = scene.CreateObject("Camera")->AddComponent<CameraFollow>();
    camera->upgradeTarget = upgradeCentre;
    auto* hub = scene.CreateObject("GameManager")->AddComponent<GameManager>();
    // The rig gives the vehicle no camera of its own, so the reference is supplied through the
    // GameManager.
    hub->cameraFollow = camera;
    auto* building = scene.CreateObject("Tower")->AddComponent<BuildingPartedCollision>();
    // 5 against the breaker's power of 2 makes every press end in Stop, which is the case that
    // brings up the warning.
    building->demolishDifficulty = 5;
    rig.world.Step();

    int showings = 0;
    // Kept outside the lambda so that a showing that spans two calls is not counted twice.
    float lastScale = 0.f;
    auto press = [&](float seconds) {
        // Adding 0.5 rounds to the nearest step instead of truncating, so a product just under a
        // whole number does not lose a step: 2.4 s gives 144 steps.
        for (int i = 0, n = int(seconds * 60 + 0.5f); i < n; ++i) {
            rig.movement->SetMovementStateToBreak(building, MovementState::Demolish);
            rig.world.Step();
            const float scale = rig.warning->transform()->localScale().x;
            // Only the change from exactly zero to a positive scale counts, so the growing and
            // shrinking within a showing adds nothing.
            if (lastScale == 0.f && scale > 0.f) ++showings;
            lastScale = scale;
        }
    };

    press(0.1f);
    EXPECT_EQ(showings, 1);
    EXPECT_FALSE(rig.movement->sequenceReady);
    // The introduction belongs to the end of the first showing, so its key must not exist while
    // the warning is still up.
    EXPECT_FALSE(wy::Prefs::HasKey("UpgradeIntroduced"));
    press(2.4f);  // the showing ends at 2.4 s
    EXPECT_EQ(lastScale, 0.f);
    EXPECT_TRUE(wy::Prefs::HasKey("UpgradeIntroduced"));
    EXPECT_EQ(camera->Target(), upgradeCentre);
    // This runs to 7.3 s, just short of the re-arming at about 7.4 s (2.4 + 5). The camera, sent
    // off at about 2.4 s, has been back since about 5.4 s.
    press(4.8f);
    EXPECT_EQ(showings, 1) << "re-armed only 5 s after the first showing ends";
    EXPECT_EQ(camera->Target(), player) << "the camera came back after 3 s";
    // Reaches 7.7 s, past the re-arming, so the continued pressing has started the second showing.
    press(0.4f);
    EXPECT_EQ(showings, 2);

    // The second showing lasts from about 7.4 s to 9.8 s and the presses run on to 10.2 s. A third
    // showing by then is possible only without another wait of 5 s.
    press(2.4f);  // the second showing ends; the centre is already introduced
    press(0.1f);
    EXPECT_EQ(showings, 3) << "re-armed at once after the first time";
    // The warning's cycle does not affect the stop: the vehicle stays at zero speed while it
    // presses on the building.
    EXPECT_EQ(rig.movement->RunSpeed, 0.f);
}

}  // namespace
}  // namespace game
