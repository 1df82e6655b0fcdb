/*
 * Checks single tweens from creation to removal: easing, start and end values, rotation, loops,
 * controls, callbacks and shakes. Most tests make a transform, start a tween on it, step the scene
 * by fixed frames and compare the result with a value worked out by hand. The tween reads its
 * start when it begins to play, not when it is made, and many expectations rest on that. Later
 * tests cover handles without a live tween, destroyed targets and callbacks that kill, restart or
 * create tweens during a frame.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "platform/core/Math.h"
#include "platform/core/Random.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/tween/Tween.h"

namespace wy {
namespace {

// Each test gets a fresh scene and with it a fresh tween manager, so counts of active tweens start
// at zero.
class TweenTest : public ::testing::Test {
protected:
    Transform* Make(const char* name, const Vec3& at = Vec3(0.f)) {
        Transform* t = scene.CreateObject(name)->transform();
        t->SetLocalPosition(at);
        return t;
    }
    // Whole frames of dt until `seconds` have passed; quarter seconds add up exactly.
    void Run(float seconds, float dt = 0.25f) {
        // Rounds up to whole frames; the slack stops rounding in t from adding one more.
        for (float t = 0.f; t < seconds - 1e-6f; t += dt) scene.RunFrame(dt);
    }
    TweenManager& tweens() { return scene.tweens(); }

    Scene scene;
};

float Yaw(const Transform* t) {
    return t->localEulerAngles().y;
}

// Compares rotations by the angle between them, since different Euler triples can describe the
// same rotation. The triple is printed only to make a failure readable.
void ExpectRotation(const Quat& actual, const Vec3& eulerDegrees) {
    EXPECT_LT(math::Angle(actual, math::Euler(eulerDegrees)), 0.01f)
        << "euler " << math::EulerAngles(actual).x << " " << math::EulerAngles(actual).y << " "
        << math::EulerAngles(actual).z;
}

// ---- Eases ----

TEST(TweenEase, KnownPoints) {
    struct Case {
        Ease ease;
        float at25, at50;
    };
    // The quarter points follow from the curves: out-quad is 1 - 0.75 * 0.75 = 0.4375 and in-cubic
    // is 0.25 cubed = 0.015625. OutBack passes 1 on its way, so eased values may not be assumed to
    // stay between 0 and 1.
    const Case cases[] = {
        {Ease::Linear, 0.25f, 0.5f},         {Ease::OutQuad, 0.4375f, 0.75f},
        {Ease::InCubic, 0.015625f, 0.125f},  {Ease::InOutCubic, 0.0625f, 0.5f},
        {Ease::InOutSine, 0.1464466f, 0.5f}, {Ease::OutBack, 0.8174097f, 1.0876975f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.ease));
        // The ends are compared exactly, unlike the points between, because a tween has to land on
        // its end value without rounding error.
        EXPECT_EQ(EaseAt(c.ease, 0.f), 0.f);
        EXPECT_NEAR(EaseAt(c.ease, 0.25f), c.at25, 1e-6f);
        EXPECT_NEAR(EaseAt(c.ease, 0.5f), c.at50, 1e-6f);
        EXPECT_EQ(EaseAt(c.ease, 1.f), 1.f);
    }
}

// ---- When a tween starts and where it ends ----

TEST_F(TweenTest, MovesInItsFirstFrameWithTheDefaultEase) {
    Transform* t = Make("a");
    tween::LocalMoveY(t, 1.f, 1.f);
    scene.RunFrame(0.25f);
    EXPECT_FLOAT_EQ(t->localPosition().y, 0.4375f);  // out-quad at a quarter
}

struct StartsInUpdate : Component {
    float end = 2.f;
    void Update() override {
        // The flag limits this to one tween. Without it a new one would start in each frame and
        // compete for the same height.
        if (!made) tween::LocalMoveY(transform(), end, 1.f).SetEase(Ease::Linear);
        made = true;
    }
    bool made = false;
};

TEST_F(TweenTest, ATweenMadeInUpdateMovesInThatSameFrame) {
    Transform* t = Make("a");
    t->gameObject()->AddComponent<StartsInUpdate>();
    scene.RunFrame(0.25f);  // Start, then Update makes the tween, then tweens advance
    scene.RunFrame(0.25f);
    // Two frames of a quarter second towards 2 give 1. Had the tween missed the frame it was made
    // in, the height would be 0.5.
    EXPECT_FLOAT_EQ(t->localPosition().y, 1.f);
}

TEST_F(TweenTest, StartValuesAreTakenWhenItStartsPlayingAfterItsDelay) {
    Transform* t = Make("a");
    Tween tw = tween::LocalMoveY(t, 1.f, 1.f).SetEase(Ease::Linear).SetDelay(0.5f);
    scene.RunFrame(0.25f);
    EXPECT_EQ(t->localPosition().y, 0.f);
    // A tween waiting out its delay counts as playing, but its elapsed time does not include the
    // delay.
    EXPECT_TRUE(tw.IsPlaying());
    EXPECT_EQ(tw.Elapsed(), 0.f);

    t->SetLocalPosition(Vec3(0.f, 5.f, 0.f));  // moved while the tween waits
    scene.RunFrame(0.5f);                      // the delay ends a quarter into this frame
    // Half of the delay was left, so the frame of 0.5 s plays 0.25 s: a quarter of the way from 5
    // to 1 is 4.
    EXPECT_FLOAT_EQ(t->localPosition().y, 4.f);
    EXPECT_FLOAT_EQ(tw.Elapsed(), 0.25f);
    Run(0.75f);
    EXPECT_EQ(t->localPosition().y, 1.f);
}

TEST_F(TweenTest, EndsExactlyOnTheEndValueAfterUnevenFrames) {
    const Vec3 start(0.1f, 0.7f, -3.3f), end(1.3f, -2.9f, 7.77f);
    Transform* t = Make("a", start);
    int completed = 0;
    Tween tw = tween::LocalMove(t, end, 1.f).SetEase(Ease::InOutSine).OnComplete([&] { ++completed; });
    // Sixtieths do not add up to exactly 1 in floating point, so the last step must be clamped to
    // the end. The limit of 200 frames keeps a tween that fails to finish from hanging the test.
    for (int frame = 0; frame < 200 && completed == 0; ++frame) scene.RunFrame(1.f / 60.f);
    EXPECT_EQ(completed, 1);
    EXPECT_EQ(t->localPosition(), end);
    EXPECT_FALSE(tw.IsActive());  // finished tweens are removed by default
    EXPECT_EQ(tweens().ActiveCount(), 0u);
    // A further second shows that completion is reported once and not repeated.
    Run(1.f);
    EXPECT_EQ(completed, 1);
}

TEST_F(TweenTest, RelativeEndIsAnOffsetFromWhereItStarts) {
    Transform* t = Make("a");
    tween::LocalMove(t, Vec3(2.f, 0.f, -1.f), 1.f).SetRelative();
    // The offset applies to the position at the first frame: (1, 1, 1) plus (2, 0, -1) is (3, 1,
    // 0). Measured from where it was made, the result would be (2, 0, -1).
    t->SetLocalPosition(Vec3(1.f));  // before its first frame
    Run(1.f);
    EXPECT_EQ(t->localPosition(), Vec3(3.f, 1.f, 0.f));
}

TEST_F(TweenTest, MoveReachesAWorldPositionUnderAMovedParent) {
    Transform* parent = Make("parent", Vec3(10.f, 0.f, 0.f));
    parent->SetLocalScale(Vec3(2.f));
    Transform* child = scene.CreateObject("child", parent)->transform();
    tween::Move(child, Vec3(4.f, 2.f, 0.f), 0.5f);
    Run(0.5f);
    EXPECT_LT(glm::length(child->position() - Vec3(4.f, 2.f, 0.f)), 1e-5f);
    // The world target is converted through the parent, which sits at x 10 with scale 2: (4 - 10)
    // / 2 = -3 and 2 / 2 = 1.
    EXPECT_LT(glm::length(child->localPosition() - Vec3(-3.f, 1.f, 0.f)), 1e-5f);
}

TEST_F(TweenTest, ScaleAndToReachTheirEnds) {
    Transform* t = Make("a");
    float volume = 0.2f;
    Vec3 offset(1.f);
    Color tint{1.f, 1.f, 1.f, 1.f};
    int reads = 0;
    tween::Scale(t, 3.f, 0.5f);
    tween::To(
        [&] {
            ++reads;
            return volume;
        },
        [&](float v) { volume = v; }, 0.8f, 0.5f)
        .SetEase(Ease::Linear);
    tween::To([&] { return offset; }, [&](const Vec3& v) { offset = v; }, Vec3(0.f, 2.f, 4.f), 0.5f);
    tween::To([&] { return tint; }, [&](const Color& c) { tint = c; }, Color{0.f, 0.5f, 1.f, 0.f}, 0.5f);
    scene.RunFrame(0.25f);
    // Halfway from 0.2 to 0.8. The end values below are compared exactly, for floats, vectors and
    // colours alike.
    EXPECT_FLOAT_EQ(volume, 0.5f);
    Run(0.25f);
    EXPECT_EQ(t->localScale(), Vec3(3.f));
    EXPECT_EQ(volume, 0.8f);
    EXPECT_EQ(offset, Vec3(0.f, 2.f, 4.f));
    EXPECT_EQ(tint, (Color{0.f, 0.5f, 1.f, 0.f}));
    EXPECT_EQ(reads, 1);  // the getter is read once, when the tween starts
}

// ---- Rotation ----

TEST_F(TweenTest, RotateTakesTheShortWayToAnAbsoluteRotation) {
    Transform* t = Make("a");
    t->SetLocalEulerAngles(Vec3(0.f, 350.f, 0.f));
    // From 350 to 10 degrees is 20 the short way and 340 the long way.
    tween::Rotate(t, Vec3(0.f, 10.f, 0.f), 1.f).SetEase(Ease::Linear);
    Run(0.5f);
    ExpectRotation(t->localRotation(), Vec3(0.f));  // through 0, not back through 180
    Run(0.5f);
    ExpectRotation(t->localRotation(), Vec3(0.f, 10.f, 0.f));
}

TEST_F(TweenTest, RotateToAQuaternionInWorldAndLocalSpace) {
    Transform* parent = Make("parent");
    parent->SetLocalEulerAngles(Vec3(0.f, 90.f, 0.f));
    Transform* world = scene.CreateObject("world", parent)->transform();
    Transform* local = scene.CreateObject("local", parent)->transform();
    // The parent is turned by 90 degrees, so world and local rotation differ, and mixing up the
    // two spaces would fail one of the checks below.
    const Quat target = math::Euler(Vec3(30.f, 45.f, 0.f));
    tween::Rotate(world, target, 0.5f);
    tween::LocalRotate(local, target, 0.5f);
    Run(0.5f);
    EXPECT_LT(math::Angle(world->rotation(), target), 0.01f);
    EXPECT_LT(math::Angle(local->localRotation(), target), 0.01f);
}

TEST_F(TweenTest, RotateByTurnsPastAFullCircle) {
    Transform* t = Make("a");
    // Start and end are the same rotation here, so blending between the two would not move at all.
    // The turn has to be followed as an angle, which the checks at 180 and 270 degrees prove.
    tween::RotateBy(t, Vec3(0.f, 360.f, 0.f), 1.f).SetEase(Ease::Linear);
    Run(0.5f);
    ExpectRotation(t->localRotation(), Vec3(0.f, 180.f, 0.f));
    Run(0.25f);
    ExpectRotation(t->localRotation(), Vec3(0.f, 270.f, 0.f));
    Run(0.25f);
    ExpectRotation(t->localRotation(), Vec3(0.f));
}

// ---- Loops ----

TEST_F(TweenTest, WhereLoopsEnd) {
    struct Case {
        LoopType type;
        int loops;
        float end;
    };
    // y from 1 towards 2 in each loop
    const Case cases[] = {
        {LoopType::Restart, 3, 2.f},     {LoopType::Yoyo, 2, 1.f},        {LoopType::Yoyo, 3, 2.f},
        {LoopType::Incremental, 3, 4.f}, {LoopType::Incremental, 1, 2.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << int(c.type) << " x" << c.loops);
        Transform* t = Make("a", Vec3(0.f, 1.f, 0.f));
        int completed = 0;
        Tween tw = tween::LocalMoveY(t, 2.f, 0.5f).SetLoops(c.loops, c.type).OnComplete([&] { ++completed; });
        // The duration covers all loops together, not a single one.
        EXPECT_FLOAT_EQ(tw.Duration(), 0.5f * float(c.loops));
        Run(0.5f * float(c.loops));
        EXPECT_EQ(t->localPosition().y, c.end);
        EXPECT_EQ(completed, 1);
    }
}

TEST_F(TweenTest, IncrementalRotationKeepsAddingItsChange) {
    Transform* t = Make("a");
    tween::RotateBy(t, Vec3(0.f, 90.f, 0.f), 0.5f).SetLoops(3, LoopType::Incremental).SetEase(Ease::Linear);
    // One and a half loops of 90 degrees make 135.
    Run(0.75f);
    ExpectRotation(t->localRotation(), Vec3(0.f, 135.f, 0.f));
    Run(0.75f);
    EXPECT_NEAR(Yaw(t), 270.f, 0.01f);

    Transform* spinner = Make("spinner");
    Tween spin = tween::RotateBy(spinner, Vec3(0.f, 360.f, 0.f), 1.f).SetLoops(-1, LoopType::Incremental);
    spin.SetEase(Ease::Linear);
    // A hundred full turns and a quarter leave 90 degrees, so the error must not build up over
    // many loops. A tween that loops forever also reports an infinite duration.
    Run(100.25f);
    ExpectRotation(spinner->localRotation(), Vec3(0.f, 90.f, 0.f));
    EXPECT_TRUE(spin.IsPlaying());
    EXPECT_EQ(spin.Duration(), std::numeric_limits<float>::infinity());
}

TEST_F(TweenTest, YoyoPlaysTheEaseBackwardOnOddLoops) {
    Transform* t = Make("a");
    Tween tw = tween::LocalMoveY(t, 1.f, 1.f).SetEase(Ease::InCubic).SetLoops(2, LoopType::Yoyo);
    Run(0.25f);
    EXPECT_FLOAT_EQ(t->localPosition().y, 0.015625f);
    Run(1.f);
    // A quarter into the way back the ease is read at 0.75, and 0.75 cubed is 0.421875. Easing
    // afresh from the far end would give 1 - 0.015625 instead.
    EXPECT_FLOAT_EQ(t->localPosition().y, 0.421875f);  // mirrors the quarter before the turn
    // With false the time counts within the current loop; without an argument it counts over all
    // loops.
    EXPECT_FLOAT_EQ(tw.Elapsed(false), 0.25f);
    EXPECT_FLOAT_EQ(tw.Elapsed(), 1.25f);
}

// ---- Controls ----

TEST_F(TweenTest, PauseHoldsAndPlayResumes) {
    Transform* t = Make("a");
    Tween tw = tween::LocalMoveY(t, 1.f, 1.f).SetEase(Ease::Linear);
    Run(0.25f);
    tw.Pause();
    // The second spent paused must not count, so the tween goes on from 0.25 and reaches 0.5 after
    // one more frame.
    Run(1.f);
    EXPECT_FLOAT_EQ(t->localPosition().y, 0.25f);
    EXPECT_FALSE(tw.IsPlaying());
    EXPECT_TRUE(tw.IsActive());
    tw.Play();
    Run(0.25f);
    EXPECT_FLOAT_EQ(t->localPosition().y, 0.5f);
}

TEST_F(TweenTest, CompleteAndKillWithCompleteJumpToTheEnd) {
    for (bool viaKill : {false, true}) {
        SCOPED_TRACE(viaKill ? "Kill(true)" : "Complete()");
        Transform* t = Make("a");
        int completed = 0;
        Tween tw = tween::LocalMoveY(t, 1.f, 1.f).OnComplete([&] { ++completed; });
        Run(0.25f);
        // Both ways put the target on its end, run OnComplete once and remove the tween at once,
        // with no further frame needed.
        viaKill ? tw.Kill(true) : tw.Complete();
        EXPECT_EQ(t->localPosition().y, 1.f);
        EXPECT_EQ(completed, 1);
        EXPECT_FALSE(tw.IsActive());
    }
}

TEST_F(TweenTest, KillStopsWithoutCompleting) {
    Transform* t = Make("a");
    int completed = 0;
    Tween tw = tween::LocalMoveY(t, 1.f, 1.f).SetEase(Ease::Linear).OnComplete([&] { ++completed; });
    Run(0.25f);
    // In contrast to Kill(true), the target stays where it is and OnComplete does not run.
    tw.Kill();
    Run(1.f);
    EXPECT_FLOAT_EQ(t->localPosition().y, 0.25f);
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(tweens().ActiveCount(), 0u);
}

TEST_F(TweenTest, CompleteOnAPausedUnstartedTweenTakesItsStartThenEnds) {
    Transform* t = Make("a", Vec3(1.f));
    Tween tw = tween::LocalMove(t, Vec3(1.f, 0.f, 0.f), 1.f).SetRelative().Pause();
    // No frame has run, so completing has to read the start first: (1, 1, 1) plus the offset (1,
    // 0, 0).
    tw.Complete();
    EXPECT_EQ(t->localPosition(), Vec3(2.f, 1.f, 1.f));
}

TEST_F(TweenTest, CompleteDoesNothingToATweenThatLoopsForever) {
    Transform* t = Make("a");
    Tween tw = tween::LocalMoveY(t, 1.f, 1.f).SetEase(Ease::Linear).SetLoops(-1);
    Run(0.25f);
    // A tween that loops forever has no end to jump to, so the call leaves both its state and the
    // target as they were.
    tw.Complete();
    EXPECT_TRUE(tw.IsPlaying());
    EXPECT_FLOAT_EQ(t->localPosition().y, 0.25f);
}

TEST_F(TweenTest, WithAutoKillOffAFinishedTweenStaysAndRestarts) {
    Transform* t = Make("a");
    int completed = 0;
    Tween tw = tween::LocalMoveY(t, 1.f, 0.5f).SetEase(Ease::Linear).SetAutoKill(false).OnComplete([&] {
        ++completed;
    });
    // Half a second more than the tween lasts, to show that a finished one that is kept does not
    // complete again in later frames.
    Run(1.f);
    EXPECT_EQ(completed, 1);
    EXPECT_TRUE(tw.IsActive());
    EXPECT_FALSE(tw.IsPlaying());
    EXPECT_EQ(tweens().ActiveCount(), 1u);
    tw.Play();  // a completed tween needs Restart
    EXPECT_FALSE(tw.IsPlaying());

    // Moved away on purpose: Restart must use the remembered start of 0 and not read 7 as a new
    // one.
    t->SetLocalPosition(Vec3(0.f, 7.f, 0.f));
    tw.Restart();
    EXPECT_EQ(t->localPosition().y, 0.f);  // back to the start it took the first time
    Run(0.25f);
    EXPECT_FLOAT_EQ(t->localPosition().y, 0.5f);
    Run(0.25f);
    EXPECT_EQ(t->localPosition().y, 1.f);
    EXPECT_EQ(completed, 2);
}

TEST_F(TweenTest, RestartGoesBackAtOnceAndWaitsForTheDelayAgain) {
    Transform* t = Make("a");
    Tween tw = tween::LocalMoveY(t, 1.f, 1.f).SetEase(Ease::Linear).SetDelay(0.25f);
    // The first 0.25 s is the delay, which leaves 0.5 s of play.
    Run(0.75f);
    EXPECT_FLOAT_EQ(t->localPosition().y, 0.5f);
    tw.Restart();
    EXPECT_EQ(t->localPosition().y, 0.f);
    t->SetLocalPosition(Vec3(0.f, 5.f, 0.f));  // the start it took the first time still holds
    // This frame uses up the delay and no more, so the height is back at the start of 0 although
    // it was set to 5.
    Run(0.25f);
    EXPECT_EQ(t->localPosition().y, 0.f);
    Run(0.25f);
    EXPECT_FLOAT_EQ(t->localPosition().y, 0.25f);
}

TEST_F(TweenTest, OnStartAndOnUpdateRunWhenItPlays) {
    Transform* t = Make("a");
    int starts = 0, updates = 0;
    // The delay ends inside a frame, which makes the played times uneven. OnUpdate also runs for
    // the frame that reaches the end, and the frame after that adds nothing.
    tween::LocalMoveY(t, 1.f, 0.5f).SetDelay(0.4f).OnStart([&] { ++starts; }).OnUpdate([&] { ++updates; });
    Run(0.25f);
    EXPECT_EQ(starts, 0);
    EXPECT_EQ(updates, 0);
    Run(1.f);  // plays 0.1, 0.35, then its end
    EXPECT_EQ(starts, 1);
    EXPECT_EQ(updates, 3);
}

// ---- Handles that outlive their tween ----

TEST_F(TweenTest, ADeadHandleIsHarmless) {
    // Three ways for a handle to have no tween: it was not given one, its tween finished and was
    // removed, or its scene is gone.
    Tween empty;
    Tween finished = tween::LocalMoveY(Make("a"), 1.f, 0.25f);
    Tween orphan;
    {
        Scene other;
        orphan = tween::LocalMoveY(other.CreateObject("b")->transform(), 1.f, 1.f);
        EXPECT_TRUE(orphan.IsActive());
    }
    // Made after the other scene is gone, so the orphaned handle is used while a newer tween
    // manager exists and must not be taken for one of its tweens.
    Scene reusesTheManagerSlot;
    Run(0.5f);
    for (Tween* h : {&empty, &finished, &orphan}) {
        // Setters and controls called on a dead handle must do nothing and still return something
        // that can be chained.
        h->SetEase(Ease::Linear).SetDelay(1.f).SetLoops(3).SetRelative().SetAutoKill(false).OnComplete([] {});
        h->Play().Pause().Restart();
        h->Complete();
        h->Kill(true);
        EXPECT_FALSE(h->IsActive());
        EXPECT_FALSE(h->IsPlaying());
        EXPECT_FALSE(bool(*h));
        EXPECT_EQ(h->Elapsed(), 0.f);
        EXPECT_EQ(h->Duration(), 0.f);
    }
    EXPECT_TRUE(tween::LocalMoveY(static_cast<Component*>(nullptr), 1.f, 1.f).id() == TweenId{});
}

// ---- Targets destroyed mid-way ----

TEST_F(TweenTest, ATweenDiesSilentlyWithItsTarget) {
    Transform* parent = Make("parent");
    Transform* child = scene.CreateObject("child", parent)->transform();
    Transform* keeper = Make("keeper");
    int completed = 0;
    auto count = [&] { ++completed; };
    // Covers several kinds of tween on one hierarchy. The scale is still in its delay when the
    // parent is destroyed, the child's tweens go because the child goes with its parent, and the
    // last one has no target of its own and depends on LinkTo.
    std::vector<Tween> doomed = {
        tween::LocalMove(child, Vec3(1.f), 1.f).OnComplete(count),
        tween::Rotate(child, Vec3(0.f, 90.f, 0.f), 1.f).OnComplete(count),
        tween::ShakePosition(child, 1.f).OnComplete(count),
        tween::Scale(parent, 2.f, 1.f).SetDelay(0.75f).OnComplete(count),
        tween::To([] { return 0.f; }, [](float) {}, 1.f, 1.f).LinkTo(child->gameObject()).OnComplete(count),
    };
    Tween kept = tween::LocalMoveY(keeper, 1.f, 1.f);
    Run(0.5f);
    scene.Destroy(parent->gameObject());
    scene.RunFrame(0.25f);  // the object goes at the end of this frame
    // Only 0.75 s have passed, so none of these could have ended by running out.
    for (const Tween& t : doomed) EXPECT_FALSE(t.IsActive());
    Run(1.f);
    EXPECT_EQ(completed, 0);
    EXPECT_EQ(tweens().ActiveCount(), 0u);
    // The tween on the untouched object carries on to its end, so the clean-up removes only what
    // belonged to the destroyed ones.
    EXPECT_EQ(keeper->localPosition().y, 1.f);
    EXPECT_FALSE(kept.IsActive());
}

// ---- Callbacks that change the tween list ----

TEST(TweenCallbacks, ACallbackMayStartOneTweenAndKillAnother) {
    // Both orders: the victim may already have advanced in this frame or be still to come.
    for (bool victimFirst : {true, false}) {
        SCOPED_TRACE(victimFirst ? "victim made first" : "victim made last");
        Scene scene;  // its own pool, so the slot order below is known
        auto make = [&](const char* name) { return scene.CreateObject(name)->transform(); };
        auto run = [&](float seconds) {
            for (float t = 0.f; t < seconds - 1e-6f; t += 0.25f) scene.RunFrame(0.25f);
        };
        Transform *a = make("a"), *b = make("b"), *c = make("c");
        int victimCompleted = 0;
        // Declared before the callbacks that capture them by reference, because the killer's
        // callback uses victim and assigns follower during a frame.
        Tween victim, follower, killer;
        auto makeVictim = [&] {
            victim =
                tween::LocalMoveY(b, 1.f, 1.f).SetEase(Ease::Linear).OnComplete([&] { ++victimCompleted; });
        };
        if (victimFirst) makeVictim();
        killer = tween::LocalMoveY(a, 1.f, 0.5f).OnComplete([&] {
            victim.Kill();
            follower = tween::LocalMoveY(c, 1.f, 0.5f).SetEase(Ease::Linear);
        });
        if (!victimFirst) makeVictim();
        tween::LocalMoveY(c, 0.f, 1.f).Kill();  // frees a slot after the killer's, for the follower

        run(0.5f);
        EXPECT_FALSE(victim.IsActive());
        EXPECT_TRUE(follower.IsActive());
        EXPECT_EQ(c->localPosition().y, 0.f);  // made during this frame's advance: moves from the next
        // Taken as a reading and not a fixed number, since the height depends on whether the
        // victim advanced before the kill in that frame.
        const float frozen = b->localPosition().y;
        run(0.25f);
        // One quarter-second frame of a half-second rise gives 0.5, so the follower's first
        // movement is in this frame.
        EXPECT_FLOAT_EQ(c->localPosition().y, 0.5f);
        run(1.f);
        EXPECT_EQ(b->localPosition().y, frozen);
        EXPECT_EQ(victimCompleted, 0);
        EXPECT_EQ(c->localPosition().y, 1.f);
    }
}

TEST_F(TweenTest, ATweenMayKillOrRestartItselfFromItsCallbacks) {
    Transform* a = Make("a");
    Transform* b = Make("b");
    Transform* c = Make("c");
    Tween selfKill, looping;
    int updates = 0, completions = 0;
    selfKill = tween::LocalMoveY(a, 1.f, 1.f).OnUpdate([&] {
        if (++updates == 2) selfKill.Kill();
    });
    looping = tween::LocalMoveY(b, 1.f, 0.25f).SetEase(Ease::Linear).OnComplete([&] {
        // Restarts after the first and second completion but not after the third, so the run ends
        // and the total is 3.
        if (++completions < 3) looping.Restart();
    });
    Tween bystander = tween::LocalMoveY(c, 1.f, 10.f).OnComplete([] {});
    float volume = 0.f;
    int sets = 0;
    Tween capped;
    capped = tween::To([] { return 0.f; },
                       [&](float v) {
                           volume = v;
                           // At 0.25 and 0.5 the condition is false, and at 0.75 it kills the
                           // tween. The count after it still goes up, giving 3, so the setter has
                           // to stay alive until it returns.
                           if (v > 0.5f) capped.Kill();  // the setter that runs must survive its own tween
                           ++sets;
                       },
                       1.f, 1.f)
                 .SetEase(Ease::Linear);
    Run(2.f);
    EXPECT_EQ(updates, 2);
    EXPECT_FLOAT_EQ(volume, 0.75f);
    EXPECT_EQ(sets, 3);
    EXPECT_FALSE(capped.IsActive());
    EXPECT_FALSE(selfKill.IsActive());
    EXPECT_EQ(completions, 3);
    EXPECT_FALSE(looping.IsActive());  // the last run was not restarted, so it was removed

    // KillAll is called from inside the completion of one of the tweens it removes, so Complete
    // must cope with its own tween being gone when the callback returns.
    bystander.OnComplete([&] { tweens().KillAll(); });
    Tween other = tween::LocalMoveY(a, 5.f, 100.f);
    bystander.Complete();
    EXPECT_FALSE(other.IsActive());
    EXPECT_EQ(tweens().ActiveCount(), 0u);
}

// ---- Shake ----

TEST_F(TweenTest, ShakeStaysWithinStrengthFadesAndEndsExactlyWhereItStarted) {
    // A fixed seed makes the shake the same on each run, so the bounds below cannot fail by
    // chance.
    Random::InitState(7);
    const Vec3 start(1.5f, -2.25f, 3.1f);
    Transform* t = Make("a", start);
    bool done = false;
    tween::ShakePosition(t, 1.f, 2.f).OnComplete([&] { done = true; });
    float early = 0.f, late = 0.f, widest = 0.f;
    for (int frame = 0; frame < 120 && !done; ++frame) {
        scene.RunFrame(1.f / 60.f);
        float offset = glm::length(t->localPosition() - start);
        widest = std::max(widest, offset);
        // The first 20 frames are compared with those from index 45 on, roughly the first third
        // against the last quarter of the second. The largest offset has to shrink between them.
        if (frame < 20) early = std::max(early, offset);
        if (frame >= 45) late = std::max(late, offset);
    }
    EXPECT_TRUE(done);
    // Exact equality: a shake must put back the start itself and not a nearly equal position.
    EXPECT_EQ(t->localPosition(), start);
    EXPECT_GT(widest, 0.5f);
    EXPECT_LE(widest, 2.f + 1e-4f);
    EXPECT_LT(late, early);
}

TEST_F(TweenTest, ShakeReplaysWithTheSameSeedAndSnapsToWholeUnits) {
    auto record = [&](bool snapping) {
        // Seeding inside the helper gives each recording the same random numbers. Each also uses a
        // new object at the origin, so the paths can be compared directly.
        Random::InitState(42);
        Transform* t = Make("a");
        tween::ShakePosition(t, 0.5f, Vec3(3.f, 3.f, 0.f), 20, 90.f, snapping);
        std::vector<Vec3> path;
        for (int frame = 0; frame < 30; ++frame) {
            scene.RunFrame(1.f / 60.f);
            path.push_back(t->localPosition());
        }
        return path;
    };
    EXPECT_EQ(record(false), record(false));
    for (const Vec3& p : record(true)) {
        // The start is the origin, so offsets snapped to whole units show up as whole positions.
        // The strength on z is 0, which must keep that axis still.
        EXPECT_EQ(p, glm::round(p));
        EXPECT_EQ(p.z, 0.f);
    }
}

}  // namespace
}  // namespace wy
