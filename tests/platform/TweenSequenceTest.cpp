/*
 * Checks how a sequence lays tweens, callbacks and intervals on one timeline and plays them as a
 * unit. The fixture steps a scene in fixed frames and keeps its own clock, so positions and
 * callback times can be compared with values worked out by hand. The tests build a sequence, run
 * frames, then read the transforms and the handles. They also cover restarts, loops, nesting,
 * ownership of child tweens, destroyed targets and callbacks that change the sequence while it
 * plays.
 */
#include <gtest/gtest.h>

#include <vector>

#include "platform/core/Math.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"
#include "platform/tween/Tween.h"

namespace wy {
namespace {

// The scene supplies the tween manager, and now counts the seconds stepped through Run. Frames run
// directly on the scene do not move now.
class TweenSequenceTest : public ::testing::Test {
protected:
    Transform* Make(const char* name) { return scene.CreateObject(name)->transform(); }
    // Whole frames of dt until `seconds` have passed; quarter seconds add up exactly.
    void Run(float seconds, float dt = 0.25f) {
        // The small slack keeps rounding in t from adding a frame. A time that is no multiple of
        // dt is rounded up: 0.3 s at 0.25 takes two frames.
        for (float t = 0.f; t < seconds - 1e-6f; t += dt) {
            // The clock moves before the frame, so a callback inside it reads the time at the
            // frame's end. Moved afterwards, the callback at 1.5 would record 1.25.
            now += dt;
            scene.RunFrame(dt);
        }
    }
    // Linear easing makes the expected heights plain fractions: a rise to 1 over 1 s stands at
    // 0.25 after a quarter second.
    static Tween Rise(Transform* t, float to, float duration) {
        return tween::LocalMoveY(t, to, duration).SetEase(Ease::Linear);
    }
    TweenManager& tweens() { return scene.tweens(); }

    Scene scene;
    float now = 0.f;
};

TEST_F(TweenSequenceTest, PlacesTweensCallbacksAndIntervalsOnOneTimeline) {
    Transform *a = Make("a"), *b = Make("b"), *c = Make("c"), *d = Make("d"), *e = Make("e"), *f = Make("f");
    std::vector<float> calledAt;
    // Append starts at the current end, Join at the start of the item appended last, and Insert at
    // the time given. The insert at 0.25 lies inside the timeline, so the end stays at 2. The last
    // tween's own delay then becomes a gap: 2 + 0.25 + 0.25 gives 2.5.
    Sequence s = tween::Sequence()
                     .Append(Rise(a, 1.f, 1.f))                         // 0 .. 1
                     .Join(Rise(b, 1.f, 0.5f))                          // 0 .. 0.5
                     .AppendInterval(0.5f)                              // 1 .. 1.5
                     .Join(Rise(e, 1.f, 0.25f))                         // 1 .. 1.25, with the interval
                     .AppendCallback([&] { calledAt.push_back(now); })  // 1.5
                     .Append(Rise(c, 1.f, 0.5f))                        // 1.5 .. 2
                     .Insert(0.25f, Rise(d, 1.f, 0.25f))                // 0.25 .. 0.5
                     .Append(Rise(f, 1.f, 0.25f).SetDelay(0.25f));      // 2.25 .. 2.5
    EXPECT_EQ(s.Duration(), 2.5f);

    struct Sample {
        float time, a, b, c, d, e, f;
    };
    const Sample samples[] = {
        {0.25f, 0.25f, 0.5f, 0.f, 0.f, 0.f, 0.f}, {0.5f, 0.5f, 1.f, 0.f, 1.f, 0.f, 0.f},
        {1.f, 1.f, 1.f, 0.f, 1.f, 0.f, 0.f},      {1.25f, 1.f, 1.f, 0.f, 1.f, 1.f, 0.f},
        {1.75f, 1.f, 1.f, 0.5f, 1.f, 1.f, 0.f},   {2.25f, 1.f, 1.f, 1.f, 1.f, 1.f, 0.f},
        {2.5f, 1.f, 1.f, 1.f, 1.f, 1.f, 1.f},
    };
    for (const Sample& at : samples) {
        // Steps only the difference from the previous sample, so one playthrough serves the whole
        // table.
        Run(at.time - now);
        SCOPED_TRACE(at.time);
        EXPECT_FLOAT_EQ(a->localPosition().y, at.a);
        EXPECT_FLOAT_EQ(b->localPosition().y, at.b);
        EXPECT_FLOAT_EQ(c->localPosition().y, at.c);
        EXPECT_FLOAT_EQ(d->localPosition().y, at.d);
        EXPECT_FLOAT_EQ(e->localPosition().y, at.e);
        EXPECT_FLOAT_EQ(f->localPosition().y, at.f);
    }
    // One entry shows that the callback ran once, and its value that it ran in the frame reaching
    // 1.5.
    EXPECT_EQ(calledAt, std::vector<float>{1.5f});
    EXPECT_FALSE(s.IsActive());
}

TEST_F(TweenSequenceTest, APausedSequenceRestartedTwicePlaysTheSameBothTimes) {
    Transform* text = Make("text");
    text->SetLocalScale(Vec3(0.3f));
    int ended = 0;
    // Pausing in the same chain, before a frame runs, leaves the scale at 0.3. Turning auto-kill
    // off keeps the finished sequence around for the second Restart.
    Sequence s = tween::Sequence()
                     .Append(tween::Scale(text, Vec3(1.f), 0.25f))
                     .AppendInterval(0.5f)
                     .Append(tween::Scale(text, Vec3(0.f), 0.25f))
                     .OnComplete([&] { ++ended; })
                     .SetAutoKill(false)
                     .Pause();
    Run(1.f);
    EXPECT_EQ(text->localScale(), Vec3(0.3f));

    auto play = [&] {
        std::vector<float> scales;
        s.Restart();
        scales.push_back(text->localScale().x);  // put back at once, before any frame
        // Twelve frames of 0.125 make 1.5 s, half a second more than the sequence lasts, so the
        // samples also show that it holds its end.
        for (int frame = 0; frame < 12; ++frame) {
            scene.RunFrame(0.125f);
            scales.push_back(text->localScale().x);
        }
        return scales;
    };
    const std::vector<float> first = play();
    EXPECT_EQ(ended, 1);
    EXPECT_FLOAT_EQ(first[1], 0.825f);  // out-quad halfway from 0.3 to 1
    // Sample 7 is at 0.875 s, halfway through the second scale: out-quad gives 0.75, and 1 going
    // to 0 has 0.25 left.
    EXPECT_FLOAT_EQ(first[7], 0.25f);   // the second tween starts from where the first left it
    EXPECT_EQ(first.back(), 0.f);
    EXPECT_TRUE(s.IsActive());
    EXPECT_FALSE(s.IsPlaying());

    // A scale changed from outside must not become the new start. The second run has to match the
    // first sample for sample, beginning at 0.3 again.
    text->SetLocalScale(Vec3(5.f));
    EXPECT_EQ(play(), first);
    EXPECT_EQ(ended, 2);
}

TEST_F(TweenSequenceTest, LoopsReplayFromTheFirstStartsOrPlayBackward) {
    struct Case {
        LoopType type;
        float afterTurn, end;
        int calls;
    };
    // One loop lasts 1 s, so 1.25 s is a quarter second past the turn. Restart is then halfway up
    // the first rise, at 0.5. Yoyo has come back to 0.75 s, halfway between 1 and 3, at 2. The
    // callback runs in both Restart loops but not on Yoyo's way back.
    const Case cases[] = {{LoopType::Restart, 0.5f, 3.f, 2}, {LoopType::Yoyo, 2.f, 0.f, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(int(c.type));
        Transform* t = Make("a");
        int calls = 0, ended = 0;
        tween::Sequence()
            .Append(Rise(t, 1.f, 0.5f))
            .AppendCallback([&] { ++calls; })
            .Append(Rise(t, 3.f, 0.5f))
            .SetLoops(2, c.type)
            .OnComplete([&] { ++ended; });
        Run(1.25f);
        EXPECT_FLOAT_EQ(t->localPosition().y, c.afterTurn);
        Run(1.f);
        EXPECT_EQ(t->localPosition().y, c.end);
        EXPECT_EQ(calls, c.calls);
        EXPECT_EQ(ended, 1);
    }
}

TEST_F(TweenSequenceTest, ItOwnsItsTweens) {
    Transform* a = Make("a");
    Tween child = Rise(a, 1.f, 1.f);
    Sequence s = tween::Sequence().AppendInterval(0.5f).Append(child);
    // The child no longer counts as a tween of its own once appended; the sequence is the one
    // active entry.
    EXPECT_EQ(tweens().ActiveCount(), 1u);
    Run(0.5f);
    EXPECT_EQ(a->localPosition().y, 0.f);  // waits for its place instead of playing by itself

    // Controls on a child's handle have no effect while a sequence holds it, and the checks below
    // find it still active and playing. Half a second later it is halfway up, as if they had not
    // been called.
    child.Pause();
    child.Complete();
    child.Kill();
    EXPECT_TRUE(child.IsActive());
    EXPECT_TRUE(child.IsPlaying());
    Run(0.5f);
    EXPECT_FLOAT_EQ(a->localPosition().y, 0.5f);

    // Pausing or killing the sequence does reach the child, whose handle reports the state of its
    // owner.
    s.Pause();
    EXPECT_FALSE(child.IsPlaying());
    s.Kill();
    EXPECT_FALSE(child.IsActive());
    EXPECT_EQ(tweens().ActiveCount(), 0u);
}

TEST_F(TweenSequenceTest, CompleteRunsEverythingLeftInOrder) {
    Transform *a = Make("a"), *b = Make("b");
    std::vector<float> seenByCallback;
    int ended = 0;
    Sequence s = tween::Sequence()
                     .Append(Rise(a, 1.f, 1.f))
                     .AppendCallback([&] { seenByCallback.push_back(a->localPosition().y); })
                     .Append(tween::LocalMoveY(b, 2.f, 1.f).SetRelative())
                     .OnComplete([&] { ++ended; });
    Run(0.25f);
    b->SetLocalPosition(Vec3(0.f, 1.f, 0.f));  // taken as b's start when the sequence reaches it
    // Completing plays the remaining items in order instead of jumping each to its end. The
    // callback therefore sees a already at 1, and the relative tween adds 2 to the 1 that b was
    // just given, ending at 3.
    s.Complete();
    EXPECT_EQ(a->localPosition().y, 1.f);
    EXPECT_EQ(b->localPosition().y, 3.f);
    EXPECT_EQ(seenByCallback, std::vector<float>{1.f});
    EXPECT_EQ(ended, 1);
    EXPECT_FALSE(s.IsActive());
}

TEST_F(TweenSequenceTest, ItDiesSilentlyWhenAnyTweensTargetIsDestroyed) {
    Transform *a = Make("a"), *b = Make("b");
    int ended = 0, calls = 0;
    Sequence s = tween::Sequence()
                     .Append(Rise(a, 1.f, 0.5f))
                     .Append(Rise(b, 1.f, 0.5f))
                     .AppendCallback([&] { ++calls; })
                     .OnComplete([&] { ++ended; });
    Run(0.25f);
    scene.Destroy(b->gameObject());  // not yet reached, but the sequence can no longer finish
    Run(0.25f);
    // Read after the frame in which b was destroyed, so the test does not depend on how far a got
    // in it, only on its standing still afterwards.
    const float frozen = a->localPosition().y;
    Run(1.f);
    EXPECT_FALSE(s.IsActive());
    EXPECT_EQ(a->localPosition().y, frozen);
    EXPECT_EQ(calls, 0);
    EXPECT_EQ(ended, 0);
    EXPECT_EQ(tweens().ActiveCount(), 0u);
}

TEST_F(TweenSequenceTest, ASequenceCanHoldASequence) {
    Transform *a = Make("a"), *b = Make("b");
    // One pass up and down takes 1 s, so two loops take 2 s and the outer sequence 0.5 + 2 = 2.5
    // s.
    Sequence inner = tween::Sequence().Append(Rise(b, 1.f, 0.5f)).Append(Rise(b, 0.f, 0.5f)).SetLoops(2);
    Sequence outer = tween::Sequence().Append(Rise(a, 1.f, 0.5f)).Append(inner).SetAutoKill(false);
    EXPECT_EQ(outer.Duration(), 2.5f);
    EXPECT_EQ(tweens().ActiveCount(), 1u);
    Run(1.f);
    EXPECT_EQ(a->localPosition().y, 1.f);
    EXPECT_FLOAT_EQ(b->localPosition().y, 1.f);
    Run(0.75f);
    EXPECT_FLOAT_EQ(b->localPosition().y, 0.5f);  // a quarter into the inner sequence's second loop
    Run(0.75f);
    EXPECT_EQ(b->localPosition().y, 0.f);

    // Restarting the outer sequence rewinds the inner one with its loops, so b is at its peak
    // again after 1 s.
    outer.Restart();
    EXPECT_EQ(a->localPosition().y, 0.f);
    Run(1.f);
    EXPECT_FLOAT_EQ(b->localPosition().y, 1.f);
}

TEST_F(TweenSequenceTest, CallbacksMayKillTheirSequenceOrStartAnother) {
    Transform *a = Make("a"), *b = Make("b");
    // Both handles are declared before the sequence is built because the callback captures them by
    // reference and uses them when it runs.
    Sequence first, second;
    int afterKill = 0;
    first = tween::Sequence()
                .Append(Rise(a, 1.f, 0.25f))
                .AppendCallback([&] {
                    // Killing from inside stops the rest of the timeline: neither the next
                    // callback nor OnComplete may run, though both are due in this frame.
                    first.Kill();
                    second = tween::Sequence().Append(Rise(b, 1.f, 0.5f));
                })
                .AppendCallback([&] { ++afterKill; })
                .OnComplete([&] { ++afterKill; });
    Run(0.25f);
    EXPECT_FALSE(first.IsActive());
    EXPECT_TRUE(second.IsActive());
    EXPECT_EQ(b->localPosition().y, 0.f);  // starts moving next frame
    Run(0.25f);
    EXPECT_FLOAT_EQ(b->localPosition().y, 0.5f);
    EXPECT_EQ(afterKill, 0);
}

TEST_F(TweenSequenceTest, ItTakesOnlyUnplayedTweensAndOnlyBeforeItPlays) {
    Transform *a = Make("a"), *b = Make("b");
    Tween playing = Rise(a, 1.f, 1.f);
    Run(0.25f);
    // The tween has already played for a quarter second, so the sequence refuses it and stays
    // empty with a duration of 0.
    Sequence late = tween::Sequence().Append(playing);
    EXPECT_EQ(late.Duration(), 0.f);

    Sequence started = tween::Sequence().Append(Rise(b, 1.f, 1.f));
    Run(0.25f);
    // Paused so that it cannot move b by itself once refused, which would spoil the height checked
    // below.
    Tween refused = Rise(b, 5.f, 1.f).Pause();
    started.Append(refused).AppendInterval(3.f).AppendCallback([] {});
    EXPECT_EQ(started.Duration(), 1.f);
    Run(0.25f);
    EXPECT_FLOAT_EQ(a->localPosition().y, 0.75f);  // still playing by itself
    EXPECT_FLOAT_EQ(b->localPosition().y, 0.5f);
}

}  // namespace
}  // namespace wy
