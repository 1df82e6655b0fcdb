/*
 * Checks a vehicle's demolition set as a whole. BreakerRig wires the control to its breaker,
 * cylinder, particles, detector and movement inside a DemolitionWorld. A test then either calls
 * DemolishStarted and DemolishEnded itself, with the building far out of reach, or moves the
 * vehicle into a building and lets the trigger volumes lead to the same effects. Each test steps
 * the world before it reads the power or starts a demolition. Results are read back from scales,
 * colours, particle states, the movement state and the journal of analytics and ad calls.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "DemolitionRig.h"
#include "game/core/LevelManager.h"
#include "game/demolition/BrickBreaker.h"
#include "game/demolition/BuildingCollisionControl.h"
#include "game/demolition/CylinderColorChanger.h"
#include "game/demolition/DemolishControl.h"
#include "game/vehicle/VehicleMovement.h"
#include "platform/core/Log.h"
#include "platform/prefs/Prefs.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/ParticleSystem.h"
#include "platform/ui/UIText.h"

namespace game {
namespace {

using test::DemolitionWorld;
using wy::GameObject;
using wy::Vec3;

const wy::Color kWhite{1.f, 1.f, 1.f, 1.f};
const wy::Color kRed{1.f, 0.f, 0.f, 1.f};

// The vehicle's demolition set: a spinning cylinder, sparks, a building detector and a breaker volume of
// size 1 at its centre, on one kinematic body.
struct BreakerRig : DemolitionWorld {
    GameObject* vehicle = nullptr;
    DemolishControl* control = nullptr;
    BrickBreaker* breaker = nullptr;
    CylinderColorChanger* colors = nullptr;
    VehicleMovement* movement = nullptr;
    wy::ParticleSystem* sparks = nullptr;
    wy::ParticleSystem* upgradeFx = nullptr;
    wy::MeshRenderer* cylinder = nullptr;

    // The saved level goes into the prefs before any component exists, because the starting power
    // depends on it: basePower times (level + 1), so base 2 with saved level 3 gives 8. It is
    // written for 0 too, so the argument alone decides the level and not whatever the prefs held.
    explicit BreakerRig(int basePower, int savedLevel = 0) {
        wy::Prefs::SetInt("UpgradeCenterLevel", savedLevel);
        wy::Scene& scene = world.scene();
        vehicle = scene.CreateObject("Vehicle");
        vehicle->tag = "Player";
        // The only body sits on the root, and the breaker and detector triggers are its children,
        // so moving the vehicle's transform carries both volumes along.
        vehicle->AddComponent<wy::Rigidbody>()->isKinematic = true;
        GameObject* cylinderObject = scene.CreateObject("Cylinder", vehicle->transform());
        cylinder = cylinderObject->AddComponent<wy::MeshRenderer>();
        cylinder->SetSharedMaterial(std::make_shared<wy::Material>(kWhite));
        sparks = Particles("Sparks");
        upgradeFx = Particles("Upgrade");

        GameObject* breakerObject = scene.CreateObject("Breaker", vehicle->transform());
        breakerObject->AddComponent<wy::BoxCollider>()->isTrigger = true;
        breaker = breakerObject->AddComponent<BrickBreaker>();
        // The breaker scales its own object, which is why breakerScale() can read the swelling
        // from that transform.
        breaker->parentToScale = breakerObject->transform();
        GameObject* detectorObject = scene.CreateObject("Detector", vehicle->transform());
        detectorObject->AddComponent<wy::BoxCollider>()->isTrigger = true;
        auto* detector = detectorObject->AddComponent<BuildingCollisionControl>();

        colors = vehicle->AddComponent<CylinderColorChanger>();
        colors->cylinder = cylinderObject;
        colors->targetColor = kRed;
        control = vehicle->AddComponent<DemolishControl>();
        control->brickBreaker = breaker;
        control->colorChanger = colors;
        control->baseDemolishPower = basePower;
        // Seconds for a turn of 45 degrees: at 0.5 the cylinder turns 90 degrees a second.
        control->rotateFrequency = 0.5f;
        control->rotatingCylinder = cylinderObject;
        control->sparkParticle = sparks;
        control->upgradeParticle = upgradeFx;
        // Indexed by upgrade level: 0 shows the cube, 1 the cylinder, 2 the sphere, and level 3
        // stays on the sphere.
        control->cylinderMeshes = {wy::MeshName{"cube"}, wy::MeshName{"cylinder"}, wy::MeshName{"sphere"}};
        movement = vehicle->AddComponent<VehicleMovement>();
        // Not zero, so that the drop to 0 in front of a building that is too hard can be seen.
        movement->RunSpeed = 5.f;
        movement->BreakSpeed = 2.f;
        movement->demolishControl = control;
        movement->upgradeNeededText = scene.CreateObject("Warning")->AddComponent<wy::UIText>();
        detector->demolishControl = control;
        detector->vehicleMovement = movement;
    }
    wy::ParticleSystem* Particles(const char* name) {
        auto* p = world.scene().CreateObject(name, vehicle->transform())->AddComponent<wy::ParticleSystem>();
        p->Stop();  // it woke up playing
        return p;
    }
    float breakerScale() const { return breaker->transform()->localScale().x; }
    int loose(BuildingPartedCollision* b) const {
        int n = 0;
        // The flag is a bool, so the sum is the number of parts loosened.
        for (int i = 0; i < int(b->BuildingParts.size()); ++i) n += Part(b, i)->interacted;
        return n;
    }
};

// The last field of a case is power / difficulty: base 1 at saved level 1 has power 2, and over
// difficulty 3 that is 2/3 of a unit per second. Difficulty 0 must act like 1, so power 3 still
// swells by 3 a second.
TEST(DemolishControl, BreakerSwellsAtPowerOverDifficultyUntilTheDemolitionEnds) {
    struct Case {
        int basePower;
        int savedLevel;
        int difficulty;
        int power;
        float perSecond;
    };
    for (const Case& c : {Case{2, 0, 4, 2, 0.5f}, Case{2, 3, 1, 8, 8.f}, Case{3, 0, 0, 3, 3.f},
                          Case{1, 1, 3, 2, 2.f / 3.f}}) {
        BreakerRig rig(c.basePower, c.savedLevel);
        // Fifty units off along x and z, so nothing touches it and only the two calls below drive
        // the breaker.
        BuildingPartedCollision* building = rig.Building("Far", 10, 1, {50.f, 0.f, 50.f}, c.difficulty);
        rig.world.Step();
        ASSERT_EQ(rig.control->demolishPower, c.power);
        EXPECT_EQ(rig.breaker->breakerLevel, c.power);
        EXPECT_EQ(rig.breaker->growSpeed, float(c.power));

        rig.control->DemolishStarted(building);
        EXPECT_TRUE(rig.sparks->isPlaying());
        EXPECT_TRUE(rig.colors->breakingState);
        rig.world.Step(60);
        // The resting scale is 1, so the excess over 1 is one second's growth. The margin of 2% is
        // slightly more than one frame's share (1/60, about 1.7%), so a start one frame early or
        // late still passes.
        EXPECT_NEAR(rig.breakerScale() - 1.f, c.perSecond, c.perSecond / 50.f)
            << "power " << c.power << " difficulty " << c.difficulty;

        rig.control->DemolishEnded();
        EXPECT_EQ(rig.breakerScale(), 1.f) << "back to rest at once";
        EXPECT_FALSE(rig.sparks->isPlaying());
        EXPECT_FALSE(rig.colors->breakingState);
        // Half a second more would show a breaker that was reset but went on growing.
        rig.world.Step(30);
        EXPECT_EQ(rig.breakerScale(), 1.f);
    }
}

TEST(DemolishControl, CylinderSpinsAndFadesSlowlyToTheBreakingColourAndFasterBack) {
    BreakerRig rig(2);
    BuildingPartedCollision* building = rig.Building("Far", 10, 1, {50.f, 0.f, 50.f});
    rig.world.Step();
    const wy::Quat start = rig.cylinder->transform()->localRotation();
    // Half of rotateFrequency, hence half of 45 degrees. The margin of 1.5 degrees is the turn of
    // a single frame.
    rig.world.StepSeconds(0.25f);
    EXPECT_NEAR(wy::math::Angle(start, rig.cylinder->transform()->localRotation()), 22.5f, 1.5f)
        << "45 degrees per rotateFrequency";
    EXPECT_EQ(rig.colors->cylinderMaterial.get(), rig.cylinder->sharedMaterial()) << "its own copy";

    rig.control->DemolishStarted(building);
    rig.world.StepSeconds(1.f);
    // Green is 1 in white and 0 in the target red, so the green that is lost measures the fade
    // directly.
    const float towardsRed = 1.f - rig.cylinder->color().g;  // fraction of the way to the breaking colour
    // Each frame closes 1/300 of the gap that remains, so 60 frames leave (299/300)^60, about 0.82
    // of it, and the cylinder is about 0.18 of the way to red.
    EXPECT_NEAR(towardsRed, 1.f - std::pow(1.f - 1.f / 300.f, 60.f), 0.01f) << "a time constant of about 5 s";
    rig.control->DemolishEnded();
    rig.world.StepSeconds(1.f);
    // The way back closes 0.5/60 of the gap per frame and leaves about 0.61 of it after a second:
    // 0.18 falls to about 0.11.
    EXPECT_NEAR(1.f - rig.cylinder->color().g, towardsRed * std::pow(1.f - 0.5f / 60.f, 60.f), 0.01f)
        << "about 2 s back";
}

TEST(DemolishControl, FirstUpgradeIsSilentAndEveryLaterOneIsAnnounced) {
    BreakerRig rig(2);
    GameObject* levels = rig.world.scene().CreateObject("Levels");
    levels->SetActive(false);
    auto* levelManager = levels->AddComponent<LevelManager>();
    // Comes back as the 2 in the event id expected below.
    levelManager->currentLevelIndex = 2;
    rig.hub->levelManager = levelManager;
    rig.world.StepSeconds(2.5f);  // an interstitial is ready
    const int adsAtStart = DemolitionWorld::Count("ads", "IsInterstitialReady");
    EXPECT_EQ(DemolitionWorld::Count("analytics", "NewDesignEvent"), 0) << "the call made at start is silent";
    EXPECT_EQ(adsAtStart, 0);
    EXPECT_FALSE(rig.upgradeFx->isPlaying());
    EXPECT_EQ(rig.cylinder->mesh.name, "cube");

    struct Step {
        int level;
        int power;
        const char* mesh;
    };
    int announced = 0;
    // The repeated level 3 shows that an announcement doesn't depend on a change. The step down to
    // 1 shows that power is worked out from the base each time: 2 * (1 + 1) = 4, whatever the 8
    // before it.
    for (const Step& s : {Step{3, 8, "sphere"}, Step{3, 8, "sphere"}, Step{1, 4, "cylinder"}}) {
        rig.control->UpgradeBreakingPower(s.level);
        ++announced;
        EXPECT_EQ(rig.control->demolishPower, s.power);
        EXPECT_EQ(rig.breaker->breakerLevel, s.power);
        EXPECT_EQ(rig.cylinder->mesh.name, s.mesh) << "levels past the list keep the last mesh";
        auto events = wy::Journal::Find("analytics", "NewDesignEvent");
        ASSERT_EQ(int(events.size()), announced) << "announced even when the level did not change";
        EXPECT_EQ(events.back()["args"]["eventId"],
                  "VehicleUpgraded:2:VehicleLevel_" + std::to_string(s.level));
        EXPECT_EQ(DemolitionWorld::Count("ads", "IsInterstitialReady"), adsAtStart + announced);
        EXPECT_TRUE(rig.upgradeFx->isPlaying());
    }
}

// Driving into a building: the detector starts the demolition, the swelling breaker loosens parts when
// strong enough, and the collapse's withdrawn volume ends it.
TEST(DemolishControl, DrivingIntoABuildingDemolishesItOnlyWithEnoughPower) {
    struct Case {
        int difficulty;
        bool collapses;
        MovementState state;
    };
    // The rig's power is 4, which is enough for difficulty 2 and too little for 5.
    for (const Case& c : {Case{2, true, MovementState::Demolish}, Case{5, false, MovementState::Stop}}) {
        wy::LogCapture log;
        BreakerRig rig(4);
        // The building's volume is 5.5 long and centred 2.5 past its root, so it begins at x =
        // 0.75. Unit volumes at the origin end at 0.5 and miss it; moved to x = 0.5 they end at 1
        // and overlap it. The first part begins only at 1.05, so the breaker has to swell before
        // it reaches one.
        BuildingPartedCollision* building = rig.Building("Mill", 10, 5, {1.f, 0.f, 0.f}, c.difficulty);
        rig.world.Step(2);
        EXPECT_FALSE(rig.breaker->canGrow) << "not touching yet";

        rig.vehicle->transform()->SetPosition({0.5f, 0.f, 0.f});
        bool sawState = false;
        // Stops at the collapse. When the building is too hard all 360 frames run, and the scale
        // expected for that case counts on those full six seconds.
        for (int frame = 0; frame < 6 * 60 && !building->IsBuildingCollapsed; ++frame) {
            rig.world.Step();
            if (rig.breaker->canGrow) {
                EXPECT_EQ(rig.movement->movementState, c.state) << "difficulty " << c.difficulty;
                // Without this flag the test would pass even if the breaker never grew and the
                // state was never compared.
                sawState = true;
            }
        }
        EXPECT_TRUE(sawState);
        // One report for the whole contact, though the volumes overlap for many frames.
        EXPECT_EQ(log.Count("BUILDING!"), 1);
        EXPECT_EQ(building->IsBuildingCollapsed, c.collapses) << "difficulty " << c.difficulty;
        if (c.collapses) {
            EXPECT_EQ(building->collapseCount, 9);
            // Gives the detector time to notice that the building's volume has gone.
            rig.world.Step(2);
            EXPECT_EQ(rig.movement->movementState, MovementState::Free) << "the withdrawn volume ends it";
            EXPECT_FALSE(rig.breaker->canGrow);
            EXPECT_EQ(rig.breakerScale(), 1.f);
            EXPECT_FALSE(rig.sparks->isPlaying());
            EXPECT_EQ(int(rig.GivenBricks().size()), 5);
        } else {
            EXPECT_EQ(rig.loose(building), 0) << "too little power loosens nothing";
            // Six seconds at 4/5 per second add 4.8 to the resting 1, so about 5.8.
            EXPECT_NEAR(rig.breakerScale(), 1.f + 6.f * 4.f / 5.f, 0.1f) << "though the breaker still swells";
            EXPECT_TRUE(rig.sparks->isPlaying());
            EXPECT_EQ(rig.movement->RunSpeed, 0.f);
        }
    }
}

}  // namespace
}  // namespace game
