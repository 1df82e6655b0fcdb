/*
 * Checks the vehicle's two robot arms: how they move, when they act, and the rope drawn to their
 * hooks. Activate gives an arm its target points and sets hitState; from then on the arm reads
 * that flag each frame, closing in on its reach point while it is set and returning to its mount
 * once it is cleared. The first tests call Activate and clear the flag by hand, while the
 * break-mode test lets the vehicle's triggers do both. Movement is compared frame by frame with
 * the expected fraction of the remaining distance, and log lines show whether an arm is still
 * running.
 */
#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "game/demolition/BuildingPartedCollision.h"
#include "game/modes/RobotArmScript.h"
#include "game/modes/RopeSpan.h"
#include "modes/ModesRig.h"
#include "platform/anim/Animator.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/physics/SphereCollider.h"

namespace game {
namespace {

using test::ModesRig;

constexpr float kFrame = wy::test::TestWorld::kFrame;

// The rider's clips as the vehicle's riders have them, small enough to read.
constexpr const char* kRiderClips = R"({"start": "Idle",
 "clips": [{"name": "Idle", "length": 1, "loop": true}, {"name": "SwingAxe", "length": 0.5, "loop": true},
           {"name": "Stop", "length": 0.3}],
 "transitions": [{"from": "*", "trigger": "SwingAxe", "to": "SwingAxe"},
                 {"from": "*", "trigger": "Stop", "to": "Stop"}]})";

// Two arms on the rig's vehicle, each on a mount with its reach point two metres ahead, a rope hook
// beside it and a rider with an animator; and a wall with two points to hit.
struct ArmsRig : ModesRig {
    // Index 0 is the left arm and 1 the right in each of these arrays.
    RobotArmScript* arms[2] = {};
    wy::Transform* reach[2] = {};
    wy::Transform* hook[2] = {};
    wy::Animator* riders[2] = {};
    wy::GameObject* wall = nullptr;
    wy::Transform* leftPoint = nullptr;
    wy::Transform* rightPoint = nullptr;

    explicit ArmsRig(bool fitted = true) {
        wy::Scene& s = scene();
        // Has to be set before the first step: with it off, the arms' objects are inactive after
        // that step.
        changer->RobotArmsActivated = fitted;
        std::vector<wy::ContentError> errors;
        auto clips = wy::AnimatorController::Parse(nlohmann::json::parse(kRiderClips), "rider", errors);
        for (int i = 0; i < 2; ++i) {
            const float side = i == 0 ? -1.f : 1.f;
            wy::Transform* mount =
                s.CreateObject("Mount" + std::to_string(i), vehicle->transform())->transform();
            // The mounts sit at x = -1.2 and x = 1.2, so the left and right arms start on their
            // own sides.
            mount->SetLocalPosition({side * 1.2f, 1.f, 0.5f});
            reach[i] = s.CreateObject("Reach", mount)->transform();
            // The reach point hangs from the mount rather than the arm, so it does not run away as
            // the arm moves towards it.
            reach[i]->SetLocalPosition({0.f, 0.5f, 2.f});
            hook[i] = s.CreateObject("Hook", mount)->transform();
            // Arm and hook both start at the mount's origin, which makes local position zero their
            // place of rest.
            wy::GameObject* arm = s.CreateObject("Arm", mount);
            auto* script = arm->AddComponent<RobotArmScript>();
            script->hitTargetTransform = reach[i];
            script->ropeMidPointTransform = hook[i];
            script->hasMidPoint = true;
            script->isRightArm = i == 1;
            script->CanHit = true;
            // The rider is a child of the arm and is carried along with it, so the direction to
            // the wall changes while the arm travels.
            wy::GameObject* rider = s.CreateObject("Rider", arm->transform());
            riders[i] = rider->AddComponent<wy::Animator>();
            riders[i]->controller.controller = clips;
            script->chibiObject = rider;
            arms[i] = script;
            changer->RobotArms.emplace_back(arm);
        }
        wall = s.CreateObject("Wall");
        wall->transform()->SetPosition({0.f, 0.f, 8.f});
        leftPoint = s.CreateObject("L", wall->transform())->transform();
        // In world space the points lie at (-1, 2, 7) and (1, 2, 7), one metre in front of the
        // wall's origin.
        leftPoint->SetLocalPosition({-1.f, 2.f, -1.f});
        rightPoint = s.CreateObject("R", wall->transform())->transform();
        rightPoint->SetLocalPosition({1.f, 2.f, -1.f});
    }

    // A collapsible building with its "Building" volume, `x` metres along the road.
    BuildingPartedCollision* Building(float x) {
        wy::GameObject* b = scene().CreateObject("House");
        b->tag = "Building";
        b->transform()->SetPosition({x, 0.f, 0.f});
        auto* box = b->AddComponent<wy::BoxCollider>();
        box->isTrigger = true;
        // Reaches 2 to each side; with the mode trigger's 1, the vehicle touches the house when
        // nearer than 3 along x.
        box->size = {4.f, 3.f, 4.f};
        return b->AddComponent<BuildingPartedCollision>();
    }
};

TEST(RobotArms, AnActivatedArmFollowsItsTargetByItsFractionAndTheRiderSwingsAfterADelay) {
    ArmsRig rig;
    // The rider's swing comes after a random delay; a fixed seed makes the run repeatable.
    wy::Random::InitState(7);
    rig.world.Step();
    RobotArmScript& arm = *rig.arms[0];
    wy::Transform* a = arm.transform();
    const wy::Vec3 hookStart = rig.hook[0]->position();

    wy::LogCapture log;
    arm.Activate(rig.leftPoint, rig.rightPoint);
    EXPECT_TRUE(log.Contains("ACTIVATING OBJECT"));
    EXPECT_TRUE(arm.IsActivated && arm.hitState && arm.alreadyActive);
    EXPECT_EQ(arm.ActivatedSpeed, 10.f);
    // Activate gets only the two points; the building to face is taken from their parent, so both
    // points must hang from the target.
    EXPECT_EQ(arm.targetBuilding.get(), rig.wall->transform()) << "the rider faces the points' parent";
    EXPECT_EQ(arm.midPointTargetTransform.get(), rig.leftPoint) << "the left arm's rope goes left";
    EXPECT_EQ(rig.arms[1]->midPointTargetTransform.get(), nullptr) << "only an activated arm has a target";

    // The remaining distance shrinks by the same factor each frame. If a frame lasted 0.02 s, t
    // would be 0.2 and 0.8 * 0.8 * 0.8 = 0.512 of the way would be left after three frames.
    const float t = 10.f * kFrame;  // each frame covers this fraction of the way left
    for (int frame = 0; frame < 3; ++frame) {
        // Both positions are taken before the step, because the expected move is measured from
        // where the frame began.
        const wy::Vec3 before = a->position(), hookBefore = rig.hook[0]->position();
        rig.world.Step();
        const wy::Vec3 want = before + (rig.reach[0]->position() - before) * t;
        EXPECT_NEAR(glm::length(a->position() - want), 0.f, 1e-4f) << "frame " << frame;
        const wy::Vec3 hookWant = hookBefore + (rig.leftPoint->position() - hookBefore) * t;
        EXPECT_NEAR(glm::length(rig.hook[0]->position() - hookWant), 0.f, 1e-4f) << "frame " << frame;
    }
    // Keeps the loop above from passing on a hook that barely moves.
    EXPECT_GT(glm::length(rig.hook[0]->position() - hookStart), 0.5f);
    EXPECT_GT(log.Count("SHOULD MOVE TO POS"), 0);

    // The rider turns only about the vertical axis, towards the wall.
    const wy::Transform* rider = rig.riders[0]->transform();
    // The wall's origin is lower than the rider, so looking straight at it would tilt him down;
    // the height is dropped before the directions are compared.
    const wy::Vec3 toWall = rig.wall->transform()->position() - rider->position();
    const wy::Vec3 facing = rider->forward();
    EXPECT_NEAR(facing.y, 0.f, 1e-4f);
    EXPECT_NEAR(glm::dot(glm::normalize(wy::Vec3(toWall.x, 0.f, toWall.z)), facing), 1.f, 1e-3f);

    // The swing is a delayed call within a second, and not at once.
    int swungAt = -1;
    // Three frames have already run, so counting from 3 makes swungAt the number of frames since
    // activation.
    for (int frame = 3; frame < 70 && swungAt < 0; ++frame) {
        if (rig.riders[0]->currentClip() == "SwingAxe") swungAt = frame;
        rig.world.Step();
    }
    ASSERT_GE(swungAt, 0) << "the rider never swung";
    // The two extra frames allow for the delay ending between frames and the animator taking up
    // the trigger afterwards.
    EXPECT_LE(float(swungAt) * kFrame, 1.f + 2.f * kFrame);
    rig.world.StepSeconds(1.f);
    // The arm nears its target by fractions and never quite lands on it, hence a tolerance instead
    // of equality.
    EXPECT_NEAR(glm::length(a->position() - rig.reach[0]->position()), 0.f, 1e-3f) << "it arrives and stays";
    EXPECT_EQ(rig.riders[0]->currentClip(), "SwingAxe");
}

TEST(RobotArms, ClearingTheHitStatePullsTheArmBackStopsTheRiderAndLetsItRest) {
    ArmsRig rig;
    {
        // Never activated: no rider's animator is known yet, and its frames must still be safe.
        wy::LogCapture log;
        // Two lines for two arms over three frames: each arm ran once, found itself at rest and
        // disabled itself.
        rig.world.Step(3);
        EXPECT_EQ(rig.arms[0]->chibiAnimator.get(), nullptr);
        EXPECT_EQ(log.Count("SHOULD RETURN!!"), 2) << "one frame each, then at rest they sleep";
        EXPECT_FALSE(rig.arms[0]->enabled());
    }
    RobotArmScript& arm = *rig.arms[1];
    arm.Activate(rig.leftPoint, rig.rightPoint);
    // Longer than the one-second limit of the swing's delay, so the rider is swinging by now.
    rig.world.StepSeconds(1.5f);
    ASSERT_EQ(rig.riders[1]->currentClip(), "SwingAxe");
    ASSERT_EQ(arm.midPointTargetTransform.get(), rig.rightPoint);

    wy::LogCapture log;
    // Clearing the flag is the whole signal; the arm notices it in its next frame.
    arm.hitState = false;
    // Measured in local space, where rest is zero, so one frame back leaves simply `out * keep`.
    const wy::Vec3 out = arm.transform()->localPosition(), hookOut = rig.hook[1]->localPosition();
    rig.world.Step();
    const float keep = 1.f - 10.f * kFrame;
    EXPECT_NEAR(glm::length(arm.transform()->localPosition() - out * keep), 0.f, 1e-4f);
    EXPECT_NEAR(glm::length(rig.hook[1]->localPosition() - hookOut * keep), 0.f, 1e-4f);
    EXPECT_FALSE(arm.alreadyActive);
    // The clips allow Stop from any state, so the swing need not finish first.
    EXPECT_EQ(rig.riders[1]->currentClip(), "Stop") << "the rider's Stop is set in the same frame";
    EXPECT_TRUE(log.Contains("SHOULD RETURN!!"));

    rig.world.StepSeconds(2.f);
    EXPECT_NEAR(glm::length(arm.transform()->localPosition()), 0.f, 1e-3f);
    EXPECT_FALSE(arm.enabled()) << "at rest it sleeps";
    // A count that stays the same over 30 more frames shows that the sleeping arm no longer runs
    // its update.
    const int said = log.Count("SHOULD RETURN!!");
    rig.world.Step(30);
    EXPECT_EQ(log.Count("SHOULD RETURN!!"), said);

    // A touch too short for the swing: the delayed swing still comes, and is stopped at once.
    wy::Random::InitState(3);
    arm.Activate(rig.leftPoint, rig.rightPoint);
    // Activation has to enable the component again, since a sleeping arm gets no frames in which
    // to notice its new target.
    EXPECT_TRUE(arm.enabled());
    rig.world.Step();
    arm.hitState = false;
    // Two seconds cover the longest delay as well as the arm's way back. If the late swing were
    // not stopped, SwingAxe would still be looping at the end.
    rig.world.StepSeconds(2.f);
    EXPECT_EQ(rig.riders[1]->currentClip(), "Stop");
    EXPECT_FALSE(arm.enabled());
}

TEST(RobotArms, BreakModeSendsFittedArmsAtABuildingAndBuildModeTakesThemOutOfAction) {
    ArmsRig rig(false);
    BuildingPartedCollision* house = rig.Building(10.f);
    rig.world.Step();
    EXPECT_FALSE(rig.arms[0]->gameObject()->activeSelf()) << "not fitted before the power level";

    // A visit without fitted arms must change nothing; driving off again makes the next visit a
    // fresh entry.
    rig.DriveTo(10.f);
    EXPECT_FALSE(rig.arms[0]->IsActivated);
    rig.DriveTo(0.f);

    // Fitting sets the flag and also switches on the arm objects that were hidden at the start.
    rig.changer->FitRobotArms(1);
    EXPECT_TRUE(rig.changer->RobotArmsActivated);
    EXPECT_TRUE(rig.arms[0]->gameObject()->activeSelf());
    rig.DriveTo(10.f);
    for (RobotArmScript* arm : rig.arms) {
        EXPECT_TRUE(arm->IsActivated && arm->hitState);
        ASSERT_TRUE(arm->targetBuilding);
        EXPECT_EQ(arm->targetBuilding.get(), house->transform()) << "they reach for points of that building";
    }
    // Each arm takes its own point of the house, so the two ropes do not run to the same spot.
    EXPECT_NE(rig.arms[0]->midPointTargetTransform.get(), rig.arms[1]->midPointTargetTransform.get());

    // Leaving the building pulls them back.
    rig.DriveTo(0.f);
    EXPECT_FALSE(rig.arms[0]->hitState || rig.arms[1]->hitState);

    // Build mode: out of action, and a building met then leaves them alone.
    rig.DriveTo(10.f);
    wy::LogCapture log;
    // The vehicle is still inside the house's volume here, so it is the mode change and not a
    // leave that clears hitState.
    rig.changer->ChangeMode(VehicleModes::BuildMode);
    EXPECT_TRUE(log.Contains("Deatcivate Arms"));
    for (RobotArmScript* arm : rig.arms) EXPECT_TRUE(arm->IsDeactivated && !arm->hitState);
    // Leaves before returning to break mode, so that the next drive enters the volume anew and
    // sends the arms out.
    rig.DriveTo(0.f);
    rig.changer->ChangeMode(VehicleModes::BreakMode);
    for (RobotArmScript* arm : rig.arms) EXPECT_FALSE(arm->IsDeactivated) << "back in action";
    rig.DriveTo(10.f);
    EXPECT_TRUE(rig.arms[0]->hitState);

    // A building that falls withdraws its volume with no leave; the arms let go all the same.
    house->IsBuildingCollapsed = true;
    // The vehicle stays at x = 10 while the volume is switched off, so no leave is reported and
    // the arms must let go on their own.
    house->GetComponent<wy::BoxCollider>()->SetEnabled(false);
    rig.world.Step();
    EXPECT_FALSE(rig.arms[0]->hitState || rig.arms[1]->hitState);
}

TEST(RobotArms, AnArmTouchingABuildingCanNoLongerHit) {
    // "Blocker" is the counter-check: the same touch with another tag must leave CanHit as it was.
    for (const char* tag : {"Building", "Blocker"}) {
        SCOPED_TRACE(tag);
        ArmsRig rig;
        RobotArmScript& arm = *rig.arms[0];
        arm.gameObject()->AddComponent<wy::SphereCollider>()->isTrigger = true;
        rig.world.Step();
        // At the arm's reach, clear of the vehicle's own volumes.
        wy::GameObject* thing = rig.scene().CreateObject("Thing");
        thing->tag = tag;
        // The reach is at z = 0.5 + 2 = 2.5, while the vehicle's mode triggers end at z = 1, so
        // only the arm's own sphere can meet the thing.
        thing->transform()->SetPosition(rig.reach[0]->position());
        thing->AddComponent<wy::BoxCollider>()->isTrigger = true;
        arm.Activate(rig.leftPoint, rig.rightPoint);
        // Gives the arm time to travel to its reach, where its sphere overlaps the thing.
        rig.world.StepSeconds(1.f);
        EXPECT_EQ(arm.CanHit, std::string(tag) != "Building");
    }
}

TEST(RobotArms, ARopeSpansFromTheArmToItsHookAndHidesWhenTooShort) {
    ModesRig rig;
    wy::Scene& s = rig.scene();
    // The two ends are free objects, so scaling the vehicle below does not move them.
    wy::Transform* a = s.CreateObject("A")->transform();
    wy::Transform* b = s.CreateObject("B")->transform();
    wy::GameObject* rope = s.CreateObject("Rope", rig.vehicle->transform());
    auto* mesh = rope->AddComponent<wy::MeshRenderer>();
    auto* span = rope->AddComponent<RopeSpan>();
    span->from = a;
    span->to = b;
    rig.vehicle->transform()->SetLocalScale(
        wy::Vec3(2.f));  // the rope keeps its own size under a scaled parent
    a->SetPosition({1.f, 1.f, 0.f});
    b->SetPosition({1.f, 1.f, 4.f});
    rig.world.Step();
    const wy::Transform* t = rope->transform();
    // The rope sits halfway between its ends: z = (0 + 4) / 2 = 2.
    EXPECT_NEAR(glm::length(t->position() - wy::Vec3(1.f, 1.f, 2.f)), 0.f, 1e-4f);
    EXPECT_NEAR(glm::length(t->up() - wy::Vec3(0.f, 0.f, 1.f)), 0.f, 1e-4f)
        << "its length runs along the rope";
    // World scale is checked, so the parent's factor of 2 has to be cancelled: a local y scale of
    // 2 gives the length of 4.
    EXPECT_NEAR(t->lossyScale().y, 4.f, 1e-3f);
    EXPECT_NEAR(t->lossyScale().x, span->thickness, 1e-4f);
    EXPECT_TRUE(mesh->enabled());
    // The ends are now 0.05 apart, too short to draw, so the renderer is switched off.
    b->SetPosition({1.f, 1.f, 0.05f});
    rig.world.Step();
    EXPECT_FALSE(mesh->enabled());
}

}  // namespace
}  // namespace game
