/*
 * Runs an Animator inside a real Scene and checks which clip it is in, how far it has played and
 * what it writes to the transform of a child object. SetUp writes the rider's JSON to a temporary
 * folder and points Assets at it before a test loads anything; TearDown puts the earlier root
 * back. Rider builds the two-object hierarchy and attaches the loaded controller, then Frames
 * advances the scene, so triggers set between calls take effect on the next frame. The later tests
 * write files of their own to see how loading, the content check and missing targets report
 * errors.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "platform/anim/AnimationLibrary.h"
#include "platform/anim/Animator.h"
#include "platform/content/Assets.h"
#include "platform/content/CheckContent.h"
#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "support/TempDir.h"

namespace wy {
namespace {

// Idle loops; a swing loops until it is stopped or struck; a strike plays once and goes back to idle.
constexpr const char* kRider = R"({
 "start": "Idle",
 "clips": [
  {"name": "Idle", "length": 1, "loop": true,
   "tracks": [{"target": "Arm", "channel": "position", "keys": [[0, 0, 0, 0]]}]},
  {"name": "Swing", "length": 0.5, "loop": true,
   "tracks": [{"target": "Arm", "channel": "position", "keys": [[0, 0, 0, 0], [0.5, 0, 1, 0]]}]},
  {"name": "Hit", "length": 0.25,
   "tracks": [{"target": "Arm", "channel": "scale", "keys": [[0, 1, 1, 1], [0.25, 2, 2, 2]]}]},
  {"name": "Rest", "length": 1,
   "tracks": [{"target": "Arm", "channel": "rotation", "ease": "InOutSine", "keys": [[0, 0, 0, 0], [1, 90, 0, 0]]}]}
 ],
 "transitions": [
  {"from": "*", "trigger": "Swing", "to": "Swing"},
  {"from": "Swing", "trigger": "Stop", "to": "Rest", "blend": 0.2},
  {"from": "Swing", "trigger": "Strike", "to": "Hit"},
  {"from": "Hit", "atEnd": true, "to": "Idle"}
 ]})";

class AnimatorTest : public ::testing::Test {
protected:
    // Runs after the fixture's members are built, so previous_ already holds the old root when
    // SetRoot replaces it. The file goes in before a test body can call Load on it.
    void SetUp() override {
        Write("anim/rider.json", kRider);
        Assets::SetRoot(dir_.path());
    }
    // The root is set through a static call and outlives the fixture, so leaving the temporary
    // folder there would carry over into later tests in the same process.
    void TearDown() override { Assets::SetRoot(previous_); }

    // An ofstream doesn't create folders, so the parent is made first. The stream is a temporary
    // that closes at the end of its statement, which puts the text on disk before the next line
    // can load it.
    void Write(const std::string& path, const std::string& text) {
        std::filesystem::create_directories((dir_.path() / path).parent_path());
        std::ofstream(dir_.path() / path) << text;
    }

    // A rider with an arm, its animator on the rider's file.
    Animator* Rider(Scene& scene, Transform** arm = nullptr) {
        GameObject* rider = scene.CreateObject("Rider");
        // The clips name their target "Arm", so the child must have exactly this name for their
        // tracks to reach it.
        Transform* a = scene.CreateObject("Arm", rider->transform())->transform();
        if (arm) *arm = a;
        auto* animator = rider->AddComponent<Animator>();
        animator->controller.path = "anim/rider.json";
        // The path and the loaded controller are set separately, and both before the first frame.
        // The check below is an EXPECT because gtest's ASSERT macros can't be used in a function
        // that returns a value.
        animator->controller.controller = AnimationLibrary::Load("anim/rider.json");
        EXPECT_NE(animator->controllerFile(), nullptr);
        return animator;
    }

    // With the default dt one frame is one animator step, which lets the tests count clip time in
    // frames: 15 frames are 0.25 s.
    static void Frames(Scene& scene, int n, float dt = 1.f / 60.f) {
        for (int i = 0; i < n; ++i) scene.RunFrame(dt);
    }

    test::TempDir dir_{"anim"};
    std::filesystem::path previous_ = Assets::Root();
};

TEST_F(AnimatorTest, TriggersSwitchClipsAndWaitUntilATransitionTakesThem) {
    Scene scene;
    Animator* rider = Rider(scene);
    Frames(scene, 1);
    EXPECT_EQ(rider->currentClip(), "Idle");

    // Idle does not take "Stop": it stays set, and the swing takes it one step after taking its own.
    rider->SetTrigger("Stop");
    Frames(scene, 3);
    EXPECT_EQ(rider->currentClip(), "Idle");
    EXPECT_TRUE(rider->IsTriggerSet("Stop"));
    rider->SetTrigger("Swing");
    // Both triggers are set now, yet one frame makes one switch: "Swing" leaves Idle through the
    // "*" transition, and "Stop" has to wait for the next frame, when Swing is the clip being
    // left.
    Frames(scene, 1);
    EXPECT_EQ(rider->currentClip(), "Swing");
    EXPECT_FALSE(rider->IsTriggerSet("Swing"));
    Frames(scene, 1);
    EXPECT_EQ(rider->currentClip(), "Rest");
    EXPECT_FALSE(rider->IsTriggerSet("Stop"));

    // A trigger reset before the animator steps never switches.
    rider->SetTrigger("Swing");
    rider->ResetTrigger("Swing");
    Frames(scene, 5);
    EXPECT_EQ(rider->currentClip(), "Rest");

    // Asking for the clip already playing spends the trigger and does not restart it.
    rider->SetTrigger("Swing");
    Frames(scene, 10);
    // Ten frames stay well inside the 0.5 s loop (30 frames), so the time can't wrap before the
    // comparison below. A restart would show as a time near 0 instead of one step more.
    const float played = rider->clipTime();
    rider->SetTrigger("Swing");
    Frames(scene, 1);
    EXPECT_EQ(rider->currentClip(), "Swing");
    EXPECT_FALSE(rider->IsTriggerSet("Swing"));
    EXPECT_NEAR(rider->clipTime(), played + Animator::kStep, 1e-5f);

    // A clip played once hands over at its end.
    rider->SetTrigger("Strike");
    Frames(scene, 1);
    EXPECT_EQ(rider->currentClip(), "Hit");
    // Hit lasts 0.25 s, or 15 frames, and the frame that switched to it counts as the first. After
    // 1 + 13 frames it is one step short of its end, and the 15th frame takes the "atEnd"
    // transition to Idle.
    Frames(scene, 13);
    EXPECT_EQ(rider->currentClip(), "Hit");
    Frames(scene, 1);
    EXPECT_EQ(rider->currentClip(), "Idle");
}

TEST_F(AnimatorTest, ClipsSampleTheirKeysAtTheTimesPlayed) {
    struct Case {
        const char* clip;
        int frames;  // of 1/60 s
        Vec3 position, euler, scale;
    };
    // Expected values come from time within the clip. Swing after 36 frames is at 0.6 s, which
    // wraps to 0.1 s of 0.5 s, so y is 0.2. Rest after 15 frames is a quarter through; InOutSine
    // gives (1 - cos 45°) / 2 = 0.1464, and 90 times that is 13.18 degrees. Hit after 6 frames is
    // 0.1 / 0.25 = 0.4 of the way from 1 to 2.
    const Case cases[] = {
        {"Swing", 15, {0, 0.5f, 0}, {0, 0, 0}, {1, 1, 1}},   // half way, linear
        {"Swing", 36, {0, 0.2f, 0}, {0, 0, 0}, {1, 1, 1}},   // looped back round
        {"Swing", 45, {0, 0.5f, 0}, {0, 0, 0}, {1, 1, 1}},   // and on through the second loop
        {"Rest", 15, {0, 0, 0}, {13.18f, 0, 0}, {1, 1, 1}},  // a quarter of the way, eased in and out
        {"Rest", 30, {0, 0, 0}, {45, 0, 0}, {1, 1, 1}},
        {"Rest", 90, {0, 0, 0}, {90, 0, 0}, {1, 1, 1}},  // held at its end
        {"Hit", 6, {0, 0, 0}, {0, 0, 0}, {1.4f, 1.4f, 1.4f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.clip) + " after " + std::to_string(c.frames) + " frames");
        Scene scene;
        Transform* arm = nullptr;
        Animator* rider = Rider(scene, &arm);
        // One frame puts the animator in its start clip, so Play is tested as a switch away from
        // Idle.
        Frames(scene, 1);
        ASSERT_TRUE(rider->Play(c.clip));
        Frames(scene, c.frames);
        const Vec3 p = arm->localPosition(), s = arm->localScale();
        // A turn by an angle about x alone has x = sin(half) and w = cos(half), so twice their
        // atan2 is the angle: for 90 degrees both are 0.707, atan2 gives 45, doubled 90. This
        // holds only because Rest turns about no other axis.
        const float pitch = glm::degrees(2.f * std::atan2(arm->localRotation().x, arm->localRotation().w));
        EXPECT_NEAR(p.y, c.position.y, 1e-4f);
        EXPECT_NEAR(pitch, c.euler.x, 0.05f);
        EXPECT_NEAR(s.x, c.scale.x, 1e-4f);
    }

    // An overshooting ease is not clipped at the last key.
    AnimationTrack track{"", AnimChannel::Position, Ease::OutBack, {{0.f, Vec3(0.f)}, {1.f, Vec3(1.f)}}};
    // The keys run from 0 to 1 over one second, so the sampled x is the eased fraction itself and
    // anything above 1 is overshoot.
    EXPECT_GT(track.Sample(0.7f).x, 1.f);
}

TEST_F(AnimatorTest, SwitchesFallOnTheSameStepsAtAnyFrameRate) {
    Scene fine, coarse;
    Transform* fineArm = nullptr;
    Transform* coarseArm = nullptr;
    Animator* a = Rider(fine, &fineArm);
    Animator* b = Rider(coarse, &coarseArm);
    Frames(fine, 1);
    // Both scenes take the same first frame, so they enter the loop with equal clip times.
    Frames(coarse, 1, 1.f / 60.f);
    for (Animator* r : {a, b}) r->SetTrigger("Swing");
    for (int i = 0; i < 20; ++i) {
        // Two frames of 1/60 s and one of 1/30 s cover the same time, so the scenes can be
        // compared after each pair.
        Frames(fine, 2);
        Frames(coarse, 1, 1.f / 30.f);
        if (i == 5)
            for (Animator* r : {a, b}) r->SetTrigger("Strike");
        // Strike is set after pair 5 and taken in pair 6. Hit's 15 steps then end on the first
        // step of pair 13, halfway through a coarse frame, so the coarse scene has to switch
        // inside its frame to agree here.
        ASSERT_EQ(a->currentClip(), b->currentClip()) << "frame pair " << i;
        ASSERT_NEAR(a->clipTime(), b->clipTime(), 1e-5f);
        EXPECT_NEAR(glm::length(fineArm->localScale() - coarseArm->localScale()), 0.f, 1e-4f);
    }
    EXPECT_EQ(a->currentClip(), "Idle");
}

TEST_F(AnimatorTest, ABadFileIsRefusedNamingTheFileTheFieldAndTheValue) {
    // Puts a valid clip "A" first and the given fields in a second clip, which is why the pointers
    // below begin with /clips/1: indices count from 0.
    auto clip = [](const std::string& fields) {
        return R"({"clips": [{"name": "A", "length": 1, "tracks": [{"channel": "position", "keys": [[0, 0, 0, 0]]}]},
                             {)" +
               fields + R"(}]})";
    };
    struct Case {
        std::string text, pointer, says;
    };
    // In a key's pointer the last number picks the entry of [time, x, y, z]: keys/1/0 is the
    // second key's time, keys/0/1 the first key's x. The value 1e39 is valid JSON but beyond a
    // float's largest, about 3.4e38.
    const Case cases[] = {
        {"{\"clips\": [", "", "invalid JSON"},
        {R"({"clips": []})", "/clips", "at least one clip"},
        {R"({"clips": [{"name": "A"}], "loops": 2})", "/loops", "unknown field"},
        {clip(R"("length": 1)"), "/clips/1", "needs a \"name\""},
        {clip(R"("name": "A")"), "/clips/1/name", "a second clip named \"A\""},
        {clip(R"("name": "B", "length": -1)"), "/clips/1/length", "-1"},
        {clip(R"("name": "B", "tracks": [{"channel": "colour", "keys": [[0, 0, 0, 0]]}])"),
         "/clips/1/tracks/0/channel", "\"colour\""},
        {clip(R"("name": "B", "tracks": [{"channel": "scale", "ease": "Bouncy", "keys": [[0, 1, 1, 1]]}])"),
         "/clips/1/tracks/0/ease", "\"Bouncy\""},
        {clip(
             R"("name": "B", "length": 1, "tracks": [{"channel": "scale", "keys": [[0, 1, 1, 1], [1.5, 1, 1, 1]]}])"),
         "/clips/1/tracks/0/keys/1/0", "1.5"},
        {clip(R"("name": "B", "tracks": [{"channel": "scale", "keys": [[0.5, 1, 1, 1], [0.2, 1, 1, 1]]}])"),
         "/clips/1/tracks/0/keys/1/0", "comes before"},
        {clip(R"("name": "B", "tracks": [{"channel": "scale", "keys": [[0, 1, 1]]}])"),
         "/clips/1/tracks/0/keys/0", "[time, x, y, z]"},
        {clip(R"("name": "B", "tracks": [{"channel": "scale", "keys": [[0, 1e39, 1, 1]]}])"),
         "/clips/1/tracks/0/keys/0/1", "a float can hold"},
        {R"({"clips": [{"name": "A"}], "start": "Nope"})", "/start", "\"Nope\""},
        {R"({"clips": [{"name": "A"}], "transitions": [{"trigger": "Go", "to": "Nope"}]})",
         "/transitions/0/to", "\"Nope\""},
        {R"({"clips": [{"name": "A"}], "transitions": [{"from": "A", "to": "A"}]})", "/transitions/0",
         "either a \"trigger\" or"},
        {R"({"clips": [{"name": "A"}], "transitions": [{"from": "*", "atEnd": true, "to": "A"}]})",
         "/transitions/0", "names the clip it leaves"},
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // Each case has its own file name, so the file named in the error shows which case
        // produced it.
        const std::string path = "anim/bad" + std::to_string(n++) + ".json";
        Write(path, c.text);
        std::vector<ContentError> errors;
        EXPECT_EQ(AnimationLibrary::Load(path, &errors), nullptr);
        // Stops here when nothing was reported, since the lines below read errors[0].
        ASSERT_FALSE(errors.empty());
        EXPECT_EQ(errors[0].file, path);
        EXPECT_EQ(errors[0].pointer, c.pointer) << errors[0].ToString();
        EXPECT_NE(errors[0].message.find(c.says), std::string::npos) << errors[0].ToString();
    }

    // The content check reads the folder as animations, and a template naming a bad file says why.
    std::filesystem::remove_all(dir_.path() / "anim");
    // Write makes the folder again after the removal, leaving one good and one broken animation,
    // so the bad files from the loop add no errors to the count.
    Write("anim/rider.json", kRider);
    Write("anim/broken.json", clip(R"("name": "B", "length": 0)"));
    Write("rider.json",
          R"({"name": "Rider", "components": [{"type": "Animator", "controller": "anim/broken.json"}]})");
    Write("ok.json",
          R"({"name": "Ok", "components": [{"type": "Animator", "controller": "anim/rider.json"}]})");
    std::vector<std::string> lines;
    for (const ContentError& e : CheckContent(dir_.path())) lines.push_back(e.ToString());
    // One fault gives two errors: the animation's own, and that of the template which uses it. The
    // good animation and the template using it add none.
    ASSERT_EQ(lines.size(), 2u) << ::testing::PrintToString(lines);
    // Sorting makes the checks independent of the order in which files are visited; "anim/" comes
    // before "rider".
    std::sort(lines.begin(), lines.end());
    EXPECT_TRUE(lines[0].starts_with("anim/broken.json#/clips/1/length: ")) << lines[0];
    EXPECT_TRUE(lines[1].starts_with("rider.json#/components/0/controller: ")) << lines[1];
    EXPECT_NE(lines[1].find("anim/broken.json#/clips/1/length"), std::string::npos) << lines[1];
}

TEST_F(AnimatorTest, ATrackWhosePathFindsNothingIsSaidOnceAndTheRestStillPlays) {
    Write("anim/lost.json", R"({"clips": [{"name": "A", "length": 1, "tracks": [
        {"target": "Tail", "channel": "position", "keys": [[0, 0, 0, 0], [1, 1, 0, 0]]},
        {"target": "Arm", "channel": "position", "keys": [[0, 0, 0, 0], [1, 0, 2, 0]]}]}]})");
    // Capturing starts before the first frame, when the missing target can first be reported.
    LogCapture log;
    Scene scene;
    Transform* arm = nullptr;
    Animator* rider = Rider(scene, &arm);
    // Swaps in the other file's controller before any frame has run. That file has no "start", and
    // its one clip plays anyway.
    rider->controller.controller = AnimationLibrary::Load("anim/lost.json");
    Frames(scene, 30);
    // 30 frames are 0.5 s of a one second move to y = 2, so the arm is at 1. The same 30 frames
    // may log the lost target only once.
    EXPECT_NEAR(arm->localPosition().y, 1.f, 1e-4f);
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find("\"Tail\""), std::string::npos) << log.Errors()[0];
}

}  // namespace
}  // namespace wy
