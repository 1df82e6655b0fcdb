/*
 * Checks how the follow camera moves, which object it follows and when it introduces a place, and
 * also how labels and spinners turn. Most tests build a fresh rig, change the camera's fields or
 * target, step the world and compare positions or targets with hand-computed values. Introductions
 * depend on elapsed time and on a stored preference key, so the tests step to just before and just
 * after each deadline.
 */
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/render/MeshRenderer.h"

#include "game/vehicle/CameraFollow.h"
#include "game/vehicle/LookAtCamera.h"
#include "game/vehicle/UIRotate.h"
#include "platform/prefs/Prefs.h"
#include "platform/render/Camera.h"
#include "support/TestWorld.h"

namespace game {
namespace {

using wy::GameObject;
using wy::Vec3;

float AngleBetween(const Vec3& a, const Vec3& b) {
    // Rounding can push the dot product of two unit vectors slightly past 1, where acos returns
    // NaN, hence the clamp. Neither vector may be zero, since it could not be normalized.
    return std::acos(std::clamp(glm::dot(glm::normalize(a), glm::normalize(b)), -1.f, 1.f));
}

// A camera, the vehicle tagged "Player" and the six places the camera may introduce.
struct CameraRig {
    wy::test::TestWorld world;
    CameraFollow* camera = nullptr;
    GameObject* player = nullptr;
    std::vector<GameObject*> places;

    CameraRig() {
        wy::Scene& scene = world.scene();
        player = scene.CreateObject("Vehicle");
        player->tag = "Player";
        player->transform()->SetPosition({10.f, 0.f, 5.f});
        GameObject* cameraObject = scene.CreateObject("Camera");
        cameraObject->transform()->SetPositionAndRotation({0.f, 20.f, -10.f},
                                                          wy::math::Euler({50.f, 0.f, 0.f}));
        camera = cameraObject->AddComponent<CameraFollow>();
        camera->Offset = {0.f, 15.f, -12.f};
        camera->lerpSpeed = 6.f;
        for (const char* name : {"Grass", "Cement", "Wood", "Sell", "Upgrade", "Drill"}) {
            places.push_back(scene.CreateObject(name));
            // The size is read after the push, so the places stand at z = 7, 14 and so on up to
            // 42, and no two share a position.
            places.back()->transform()->SetPosition({-30.f, 0.f, float(places.size()) * 7.f});
            places.back()->AddComponent<wy::MeshRenderer>();  // something built there to show
        }
        camera->grassTarget = places[0];
        camera->cementTarget = places[1];
        camera->woodTarget = places[2];
        camera->sellTarget = places[3];
        camera->upgradeTarget = places[4];
        camera->drillTarget = places[5];
    }
    Vec3 position() const { return camera->transform()->position(); }
};

TEST(CameraFollow, SlerpsTowardsTheTargetAndJumpsWhenTheFactorReachesOne) {
    struct Case {
        float lerpSpeed;
        bool jumps;
    };
    // A step lasts 1/60 s, so the factor is lerpSpeed / 60: 6 gives 0.1, 60 gives exactly 1 and
    // 500 gives about 8.3, which must land on the target and not beyond it.
    for (const Case& c : {Case{6.f, false}, Case{60.f, true}, Case{500.f, true}}) {
        CameraRig rig;
        rig.camera->lerpSpeed = c.lerpSpeed;
        const Vec3 from = rig.position();
        const wy::Quat rotation = rig.camera->transform()->rotation();
        const Vec3 desired = rig.player->transform()->position() + rig.camera->Offset;
        rig.world.Step();
        const Vec3 now = rig.position();
        if (c.jumps) {
            EXPECT_LT(glm::distance(now, desired), 1e-4f) << "lerpSpeed " << c.lerpSpeed;
        } else {
            const float t = c.lerpSpeed / 60.f;
            // The distance from the world origin is interpolated linearly. From (0, 20, -10) with
            // length 22.36 towards (10, 15, -7) with length 19.34, a factor of 0.1 gives about
            // 22.06.
            EXPECT_NEAR(glm::length(now), glm::length(from) + (glm::length(desired) - glm::length(from)) * t,
                        1e-3f);
            // One angle alone would allow a whole cone of directions. The angles to both ends add
            // up to the full angle only if the new position lies on the arc between them.
            EXPECT_NEAR(AngleBetween(from, now), t * AngleBetween(from, desired), 1e-3f);
            EXPECT_NEAR(AngleBetween(now, desired), (1.f - t) * AngleBetween(from, desired), 1e-3f)
                << "turned in the plane of the two positions";
        }
        EXPECT_EQ(rig.camera->transform()->rotation(), rotation) << "the camera never turns";
    }
}

TEST(CameraFollow, FallsBackToThePlayerAndFollowsTheZoomOffsets) {
    CameraRig rig;
    // At 1000 / 60 the factor is far above 1, so the camera reaches its goal in one step and the
    // positions below can be compared exactly.
    rig.camera->lerpSpeed = 1000.f;
    rig.camera->zoomIn = {0.f, 8.f, -6.f};
    rig.camera->zoomOut = {0.f, 30.f, -25.f};
    EXPECT_EQ(rig.camera->Target(), rig.player) << "unset: the object tagged Player";

    GameObject* other = rig.world.scene().CreateObject("Crane");
    other->transform()->SetPosition({40.f, 0.f, 40.f});
    rig.camera->SetTarget(other);
    rig.camera->ZoomOut();
    rig.world.Step();
    // The target at (40, 0, 40) plus the zoomOut offset (0, 30, -25) gives (40, 30, 15).
    EXPECT_LT(glm::distance(rig.position(), Vec3(40.f, 30.f, 15.f)), 1e-3f);

    rig.world.scene().Destroy(other);
    rig.world.Step(2);
    EXPECT_EQ(rig.camera->Target(), rig.player) << "a destroyed target gives way to the Player";
    rig.camera->ZoomIn();
    rig.world.Step();
    // The Player at (10, 0, 5) plus the zoomIn offset (0, 8, -6) gives (10, 8, -1).
    EXPECT_LT(glm::distance(rig.position(), Vec3(10.f, 8.f, -1.f)), 1e-3f);
}

TEST(CameraFollow, EachPlaceIsIntroducedOnceForThreeSeconds) {
    struct Case {
        const char* key;
        // A pointer to the member function lets one loop run the same checks on all six
        // introductions.
        void (CameraFollow::*introduce)();
        int place;
    };
    const std::vector<Case> cases = {
        {"GrassIntroduced", &CameraFollow::SetTargetToGrassBuildPoint, 0},
        {"CementIntroduced", &CameraFollow::SetTargetToCementBuildPoint, 1},
        {"WoodIntroduced", &CameraFollow::SetTargetToWoodBuildPoint, 2},
        {"SellIntroduced", &CameraFollow::SetTargetToSellArea, 3},
        {"UpgradeIntroduced", &CameraFollow::SetTargetToUpgradeCenter, 4},
        {"DrillIntroduced", &CameraFollow::SetTargetToDrill, 5},
    };
    for (const Case& c : cases) {
        CameraRig rig;
        rig.world.Step();
        (rig.camera->*c.introduce)();
        EXPECT_EQ(wy::Prefs::GetInt(c.key), 1) << c.key << " is written before the camera leaves";
        EXPECT_EQ(rig.camera->Target(), rig.places[size_t(c.place)]) << c.key;
        // 2.9 s and then 3.1 s after the call lie on either side of the 3 s return, so a return
        // that is clearly early or late fails.
        rig.world.StepSeconds(2.9f);
        EXPECT_EQ(rig.camera->Target(), rig.places[size_t(c.place)]) << c.key;
        rig.world.StepSeconds(0.2f);
        EXPECT_EQ(rig.camera->Target(), rig.player) << c.key << ": back after 3 s";

        (rig.camera->*c.introduce)();
        // The key written by the first call is still set, so the second call must leave the target
        // alone.
        EXPECT_EQ(rig.camera->Target(), rig.player) << c.key << " introduces only once";
    }
}

// Nothing built on a place yet: the camera stays on the vehicle and the introduction is kept for later.
TEST(CameraFollow, AnEmptyPlaceIsNotIntroducedYet) {
    CameraRig rig;
    GameObject* empty = rig.world.scene().CreateObject("EmptyUpgrade");
    // Replaces the rig's own upgrade place, which already has a renderer and would be introduced
    // straight away.
    rig.camera->upgradeTarget = empty;
    rig.world.Step();
    rig.camera->SetTargetToUpgradeCenter();
    EXPECT_EQ(rig.camera->Target(), rig.player);
    EXPECT_FALSE(wy::Prefs::HasKey("UpgradeIntroduced"));
    empty->AddComponent<wy::MeshRenderer>();
    // The refused call wrote no key, so the same call succeeds once there is a renderer to show.
    rig.camera->SetTargetToUpgradeCenter();
    EXPECT_EQ(rig.camera->Target(), empty);
    EXPECT_TRUE(wy::Prefs::HasKey("UpgradeIntroduced"));
}

TEST(CameraFollow, TwoIntroductionsWithinThreeSecondsBothReturn) {
    CameraRig rig;
    rig.world.Step();
    rig.camera->SetTargetToGrassBuildPoint();
    rig.world.StepSeconds(1.f);
    rig.camera->SetTargetToWoodBuildPoint();
    EXPECT_EQ(rig.camera->Target(), rig.places[2]) << "the second place at once";
    // The introductions start at 0 s and 1 s, so their returns are due at 3 s and 4 s. This step
    // ends at 3.1 s, between the two.
    rig.world.StepSeconds(2.1f);
    EXPECT_EQ(rig.camera->Target(), rig.player) << "the first return comes 3 s after the first introduction";
    // The camera is already back on the Player, so the second return would go unnoticed. Aiming at
    // the place again by hand makes it visible when the clock passes 4 s.
    rig.camera->SetTarget(rig.places[2]);
    rig.world.StepSeconds(1.f);
    EXPECT_EQ(rig.camera->Target(), rig.player) << "the second return runs too";
}

TEST(CameraFacing, LabelsFaceAwayFromTheCameraAndSpinnersTurnBackwardsEvery10s) {
    wy::test::TestWorld world;
    GameObject* cameraObject = world.scene().CreateObject("Main");
    cameraObject->tag = "MainCamera";
    cameraObject->AddComponent<wy::Camera>();
    cameraObject->transform()->SetPosition({0.f, 10.f, -10.f});
    GameObject* label = world.scene().CreateObject("Label");
    label->transform()->SetPosition({4.f, 0.f, 6.f});
    label->AddComponent<LookAtCamera>();
    GameObject* spinner = world.scene().CreateObject("Spinner");
    spinner->AddComponent<UIRotate>();
    world.Step();
    // The expected direction runs from the camera to the label: (4, 0, 6) minus (0, 10, -10) is
    // (4, -10, 16).
    EXPECT_LT(glm::distance(label->transform()->forward(), glm::normalize(Vec3(4.f, -10.f, 16.f))), 1e-4f);

    world.StepSeconds(2.5f);
    // One turn in 10 s is 36 degrees a second, so 2.5 s gives 90 degrees and takes the right axis
    // from +x to -y. A single step is 0.6 degrees, or about 0.01 in distance, so the tolerance of
    // 0.02 absorbs the extra step taken above.
    EXPECT_LT(glm::distance(spinner->transform()->right(), Vec3(0.f, -1.f, 0.f)), 0.02f)
        << "a quarter turn clockwise";
    world.StepSeconds(7.5f);
    EXPECT_LT(glm::distance(spinner->transform()->right(), Vec3(1.f, 0.f, 0.f)), 0.02f) << "and round again";
    world.StepSeconds(2.5f);
    EXPECT_LT(glm::distance(spinner->transform()->right(), Vec3(0.f, -1.f, 0.f)), 0.02f) << "looping";
}

}  // namespace
}  // namespace game
