#include <cmath>
#include <string>

#include <gtest/gtest.h>

#include "game/vehicle/BackPedal.h"
#include "game/vehicle/BulldozerYard.h"
#include "game/vehicle/CameraFollow.h"
#include "game/vehicle/CharacterMovement.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshRenderer.h"
#include "platform/ui/FloatingJoystick.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIEventSystem.h"
#include "platform/ui/UIImage.h"
#include "support/TestWorld.h"

namespace game {
namespace {

using wy::GameObject;
using wy::Vec3;

constexpr float kRunSpeed = 6.f;
constexpr Vec3 kDriveOffset{0.f, 20.f, -14.f};

// A bulldozer in a 100 m box facing +z, a joystick over the lower half of the screen, the reverse
// button at the top right and a following camera. With `yard` a trigger at the front boundary
// (z = 10) opens the next stage and hands the button its bulldozer, as the demo scene does.
struct DozerRig {
    wy::test::TestWorld world;
    GameObject* dozer = nullptr;
    CharacterMovement* mover = nullptr;
    wy::AudioSource* engine = nullptr;
    wy::MeshRenderer* lights = nullptr;
    BackPedal* pedal = nullptr;
    CameraFollow* camera = nullptr;
    GameObject* barrier = nullptr;

    explicit DozerRig(bool yard = true) {
        wy::Scene& scene = world.scene();
        wy::Transform* canvas = world.AddCanvasWithJoystick();
        GameObject* button = world.AddRect("Reverse", canvas, {1, 1}, {1, 1}, {200, 200});
        button->GetComponent<wy::RectTransform>()->anchoredPosition = {-200, -200};
        button->AddComponent<wy::UIImage>();
        pedal = button->AddComponent<BackPedal>();

        GameObject* cameraObject = scene.CreateObject("Camera");
        camera = cameraObject->AddComponent<CameraFollow>();
        camera->Offset = kDriveOffset;

        dozer = scene.CreateObject("Dozer");
        dozer->tag = "Player";
        auto* body = dozer->AddComponent<wy::Rigidbody>();
        body->isKinematic = true;
        body->useGravity = false;
        dozer->AddComponent<wy::BoxCollider>()->size = {2.f, 1.5f, 3.f};
        engine = dozer->AddComponent<wy::AudioSource>();
        engine->playOnAwake = false;
        engine->loop = true;
        lights = scene.CreateObject("Lights", dozer->transform())->AddComponent<wy::MeshRenderer>();
        mover = dozer->AddComponent<CharacterMovement>();
        mover->RunSpeed = kRunSpeed;
        mover->rotSpeed = 5.f;
        mover->MinX = mover->MinZ = -50.f;
        mover->MaxX = 50.f;
        mover->MaxZ = yard ? 10.f : 50.f;
        mover->EngineClip = {"engine_hum", "engine_reverse"};
        mover->LightMaterials = {wy::MaterialSlot(std::make_shared<wy::Material>(wy::Color{0.4f, 0, 0, 1})),
                                 wy::MaterialSlot(std::make_shared<wy::Material>(wy::Color{1, 1, 1, 1}))};
        mover->LightRenderer = lights;
        lights->SetSharedMaterial(mover->LightMaterials[0].sharedPtr());

        if (yard) {
            GameObject* gate = scene.CreateObject("Gate");
            gate->transform()->SetPosition({0.f, 0.f, 10.f});
            auto* trigger = gate->AddComponent<wy::BoxCollider>();
            trigger->isTrigger = true;
            trigger->size = {100.f, 4.f, 2.f};
            barrier = scene.CreateObject("Barrier");
            auto* events = gate->AddComponent<BulldozerYard>();
            events->mover = mover;
            events->backPedal = pedal;
            events->barriers = {barrier};
            events->revealOffset = {0.f, 40.f, -10.f};
        }
        world.Step();
    }

    Vec3 position() const { return dozer->transform()->position(); }
    void HoldReverse(bool byKey) {
        if (byKey) return world.SetKey(wy::Key::S, true);
        auto center = world.scene().Service<wy::UIEventSystem>().ScreenCenter(
            *pedal->gameObject()->GetComponent<wy::RectTransform>());
        ASSERT_TRUE(center);
        world.PointerDown(*center);
    }
    void LetGoReverse(bool byKey) {
        if (byKey) return world.SetKey(wy::Key::S, false);
        world.PointerUp();
    }
    bool ReversingLights() const { return lights->sharedMaterial() == mover->LightMaterials[1].shared(); }
};

// Speed grows with the square of the deflection: half way is a quarter of the speed.
TEST(CharacterMovement, HalfDeflectionDrivesAtAQuarterOfFullSpeed) {
    float travelled[2] = {};
    const float deflections[2] = {1.f, 0.5f};
    for (int i = 0; i < 2; ++i) {
        DozerRig rig(false);
        const Vec3 start = rig.position();
        rig.world.Joystick(deflections[i], 0.f);
        rig.world.Step(60);
        const float length = rig.mover->variableJoystick->Horizontal();
        ASSERT_NEAR(length, deflections[i], 0.01f);
        travelled[i] = rig.position().x - start.x;
        EXPECT_NEAR(travelled[i], kRunSpeed * length * length, 0.2f) << "one second at deflection " << length;
        EXPECT_NEAR(rig.position().z, start.z, 0.05f);
        EXPECT_GT(rig.dozer->transform()->forward().x, 0.5f) << "turning towards the stick";
    }
    EXPECT_NEAR(travelled[1] / travelled[0], 0.25f, 0.02f);
}

class Reversing : public ::testing::TestWithParam<bool> {};

// Held, the reverse gear plays its clip and lights once, not every step, and backs the bulldozer up;
// let go, the driving clip and lights come back. The button and the S key alike.
TEST_P(Reversing, SwitchesClipAndLightsOnceAndBackOnRelease) {
    const bool byKey = GetParam();
    DozerRig rig;
    const uint64_t plays = rig.engine->playCount();
    const Vec3 start = rig.position();
    rig.engine->pitch = 1.4f;

    rig.HoldReverse(byKey);
    rig.world.Step(30);
    EXPECT_TRUE(rig.mover->GoBack);
    EXPECT_EQ(rig.engine->playCount(), plays + 1) << "played once for the whole hold";
    EXPECT_EQ(rig.engine->clip, "engine_reverse");
    EXPECT_EQ(rig.engine->pitch, 1.f);
    EXPECT_TRUE(rig.ReversingLights());
    EXPECT_NEAR(rig.position().z - start.z, -CharacterMovement::kReverseSpeed * 0.5f, 0.15f)
        << "half a second back";
    EXPECT_NEAR(rig.position().x, start.x, 1e-4f);

    rig.LetGoReverse(byKey);
    rig.world.Step(2);
    EXPECT_FALSE(rig.mover->GoBack);
    EXPECT_EQ(rig.engine->playCount(), plays + 2);
    EXPECT_EQ(rig.engine->clip, "engine_hum");
    EXPECT_FALSE(rig.ReversingLights());
    const float stopped = rig.position().z;
    rig.world.Step(10);
    EXPECT_EQ(rig.position().z, stopped);

    rig.HoldReverse(byKey);
    rig.world.Step(5);
    EXPECT_EQ(rig.engine->playCount(), plays + 3) << "a new hold switches again";
    EXPECT_TRUE(rig.ReversingLights());
}

INSTANTIATE_TEST_SUITE_P(ButtonAndKey, Reversing, ::testing::Bool(),
                         [](const auto& info) { return info.param ? "KeyS" : "Button"; });

// Until a scene event names the bulldozer the button has nothing to reverse: held and let go, it is
// ignored and says so once.
TEST(CharacterMovement, ReverseButtonBeforeItsBulldozerIsNamedIsIgnored) {
    DozerRig rig(false);
    wy::LogCapture log;
    for (int i = 0; i < 2; ++i) {
        rig.HoldReverse(false);
        rig.world.Step(5);
        rig.LetGoReverse(false);
        rig.world.Step(1);
    }
    EXPECT_FALSE(rig.mover->GoBack);
    EXPECT_EQ(log.Count("before SetBulldozer"), 2) << "once held, once let go";
    rig.pedal->SetBulldozer();
    rig.HoldReverse(false);
    rig.world.Step(5);
    EXPECT_TRUE(rig.mover->GoBack);
}

// Driving into the trigger at the front boundary opens the next stage: the box reaches three times as
// far, the camera rises to show it and returns after 4 s; once past the old front, the bulldozer
// cannot go back behind it, neither driving nor reversing, and the barrier stands again.
TEST(CharacterMovement, AfterAStageAdvanceTheOldFrontBoundaryHoldsOnceCrossed) {
    DozerRig rig;
    rig.world.Joystick(0.f, 1.f);
    rig.world.StepSeconds(3.f);
    EXPECT_EQ(rig.mover->MaxZ, 30.f);
    EXPECT_FALSE(rig.barrier->activeSelf());
    EXPECT_EQ(rig.camera->Offset, Vec3(0.f, 40.f, -10.f));
    EXPECT_GT(rig.position().z, 10.f) << "drove on into the new stage";
    EXPECT_EQ(rig.mover->MinZ, -50.f) << "the back boundary moves only once the new stage has been shown";

    rig.world.StepSeconds(3.f);
    EXPECT_EQ(rig.camera->Offset, kDriveOffset);
    EXPECT_EQ(rig.mover->MinZ, 10.f);
    EXPECT_TRUE(rig.barrier->activeSelf()) << "closed behind";
    EXPECT_NEAR(rig.position().z, 30.f, 1e-3f) << "held at the new front";
    EXPECT_EQ(rig.mover->MaxZ, 30.f) << "one barrier, one stage";

    rig.world.Joystick(0.f, -1.f);
    rig.world.StepSeconds(8.f);
    EXPECT_NEAR(rig.position().z, 10.f, 1e-3f) << "held at the old front";
    // Turned to face the front again, then reversing into the old front.
    rig.world.Joystick(0.f, 1.f);
    rig.world.StepSeconds(0.5f);
    rig.world.ReleaseJoystick();
    rig.HoldReverse(true);
    rig.world.StepSeconds(3.f);
    EXPECT_NEAR(rig.position().z, 10.f, 1e-3f) << "reversing does not cross it either";
}

}  // namespace
}  // namespace game
