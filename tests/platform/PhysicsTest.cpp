/*
 * Steps small scenes and compares the enter, stay and exit events they deliver with those that
 * geometry and creation order call for. Listeners write into a log owned by the test, and the
 * fixture's Frame() empties its log, runs one step and returns what that step delivered. Positions
 * and sizes let overlaps be worked out by hand, and a change made between two steps has to show in
 * the very next one. The later tests pin down delivery order and what happens when a handler
 * removes objects during delivery.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/scene/Scene.h"

using namespace wy;

namespace {

constexpr float kStep = 0.02f;

// Writes every physics event its object receives as "Receiver Kind Other" into a shared log.
class Listener : public Component {
public:
    std::vector<std::string>* log = nullptr;
    // Optional hook that runs while events are still being delivered, so a test can change the
    // scene at that very moment.
    std::function<void(Listener&, const std::string& kind, Collider& other)> onEvent;

    void OnTriggerEnter(Collider& o) override { Rec("TriggerEnter", o); }
    void OnTriggerStay(Collider& o) override { Rec("TriggerStay", o); }
    void OnTriggerExit(Collider& o) override { Rec("TriggerExit", o); }
    void OnCollisionEnter(const Collision& c) override { Rec("CollisionEnter", *c.collider); }
    void OnCollisionStay(const Collision& c) override { Rec("CollisionStay", *c.collider); }
    void OnCollisionExit(const Collision& c) override { Rec("CollisionExit", *c.collider); }

private:
    // The line is logged before the hook runs, because the hook may destroy either object and both
    // names are needed for the text. Nothing is read after the hook returns.
    void Rec(const std::string& kind, Collider& other) {
        if (log) log->push_back(gameObject()->name + " " + kind + " " + other.gameObject()->name);
        if (onEvent) onEvent(*this, kind, other);
    }
};

struct PhysicsEvents : ::testing::Test {
    Scene scene;
    std::vector<std::string> log;

    // Puts the object together completely before its first step. Without kinematicBody it gets no
    // Rigidbody at all and acts as a static collider. Both sides of a pair made here have a
    // listener, so one pair event normally gives two log lines.
    template <class C>
    C* Add(const std::string& name, const Vec3& position, bool kinematicBody, bool trigger) {
        GameObject* o = scene.CreateObject(name);
        o->transform()->SetPosition(position);
        if (kinematicBody) o->AddComponent<Rigidbody>()->isKinematic = true;
        C* c = o->AddComponent<C>();
        c->isTrigger = trigger;
        o->AddComponent<Listener>()->log = &log;
        return c;
    }
    BoxCollider* Box(const std::string& name, const Vec3& position, const Vec3& size, bool kinematicBody,
                     bool trigger) {
        BoxCollider* b = Add<BoxCollider>(name, position, kinematicBody, trigger);
        b->size = size;
        return b;
    }
    // Clearing first limits the result to this one step, so events of earlier steps, or of setup
    // frames run directly on the scene, do not show up in it.
    std::vector<std::string> Frame() {
        log.clear();
        scene.RunFrame(kStep);
        return log;
    }
    // For checks of which events came, whatever their order. It works on a copy, so the log itself
    // keeps the order of delivery.
    static std::vector<std::string> Sorted(std::vector<std::string> v) {
        std::sort(v.begin(), v.end());
        return v;
    }
};

// ---- a mover sliding through a row of boxes, against the analytic overlap on every step --------------

struct SlideCase {
    const char* name;
    ColliderShape::Kind shape;
    bool moverIsTrigger;
    bool rowIsTrigger;
    // True sends the mover through its Rigidbody, false sets its transform. Either way it has to
    // arrive within the same step.
    bool useMovePosition;
    float yawDegrees;
    float reach;  // overlap exactly while |mover.x - box.x| < reach
};

class SlideThroughRow : public PhysicsEvents, public ::testing::WithParamInterface<SlideCase> {};

// The mover advances 0.05 per step. With reach 0.8 and B0 at 0, step 24 is at -0.813 and still
// clear, step 25 at -0.763 enters, steps 26 to 56 stay, and step 57 at 0.837 exits. Step 200 is at
// 7.987, which is 1.987 past B3 and more than the largest reach of 1.3, so the last exit is
// covered as well.
TEST_P(SlideThroughRow, EntersStaysAndExitsOnTheExactStep) {
    const SlideCase& c = GetParam();
    const std::vector<float> rowX = {0.f, 2.f, 4.f, 6.f};
    for (size_t i = 0; i < rowX.size(); ++i)
        Box("B" + std::to_string(i), Vec3(rowX[i], 0.f, 0.f), Vec3(1.f), false, c.rowIsTrigger);

    // Starts clear of the row; the 0.013 offset keeps every step well away from touching exactly.
    Vec3 start(-2.013f, 0.2f, 0.05f);
    Collider* mover = nullptr;
    switch (c.shape) {
        case ColliderShape::Kind::Box: {
            auto* b = Add<BoxCollider>("M", start, true, c.moverIsTrigger);
            b->size = Vec3(0.6f);
            mover = b;
            break;
        }
        case ColliderShape::Kind::Sphere: {
            auto* s = Add<SphereCollider>("M", start, true, c.moverIsTrigger);
            s->radius = 0.4f;
            mover = s;
            break;
        }
        case ColliderShape::Kind::Capsule: {
            auto* k = Add<CapsuleCollider>("M", start, true, c.moverIsTrigger);
            k->radius = 0.3f;
            k->height = 1.6f;
            k->direction = CapsuleDirection::X;
            mover = k;
            break;
        }
    }
    Transform* mt = mover->transform();
    mt->SetRotation(math::Euler(Vec3(0.f, c.yawDegrees, 0.f)));
    // Asked for before any frame has run, so the collider must know its body without the help of a
    // step.
    Rigidbody* body = mover->attachedRigidbody();
    ASSERT_NE(body, nullptr);
    // B0 is 2.013 away, beyond the largest reach of 1.3, so the first step must be silent.
    EXPECT_TRUE(Frame().empty());

    // One trigger side is enough to make the whole pair report trigger events.
    const std::string kind = (c.moverIsTrigger || c.rowIsTrigger) ? "Trigger" : "Collision";
    std::vector<bool> inside(rowX.size(), false);
    int enters = 0;
    for (int k = 1; k <= 200; ++k) {
        Vec3 at = start + Vec3(0.05f * float(k), 0.f, 0.f);
        if (c.useMovePosition)
            body->MovePosition(at);
        else
            mt->SetPosition(at);
        std::vector<std::string> got = Frame();
        std::vector<std::string> want;
        for (size_t i = 0; i < rowX.size(); ++i) {
            bool now = std::abs(at.x - rowX[i]) < c.reach;
            std::string box = "B" + std::to_string(i);
            // The phase follows from the overlap before and after the step: out then in is an
            // enter, in then in a stay, in then out an exit. Null means the box was clear and
            // still is, so no event is expected.
            const char* phase = now ? (inside[i] ? "Stay" : "Enter") : (inside[i] ? "Exit" : nullptr);
            if (phase) {
                want.push_back("M " + kind + phase + " " + box);
                want.push_back(box + " " + kind + phase + " M");
                enters += now && !inside[i];
            }
            // Updated last, because the phase and the count above need the state of the previous
            // step.
            inside[i] = now;
        }
        // Sorted because order is not the subject here: with reach 1.3 and boxes 2 apart, the
        // capsule can be inside two of them at once. The assertion is fatal, so the first wrong
        // step ends the run and is the one reported.
        ASSERT_EQ(Sorted(got), Sorted(want)) << c.name << " at step " << k << ", x = " << at.x;
    }
    EXPECT_EQ(enters, int(rowX.size()));
    EXPECT_NEAR(mt->position().x, start.x + 10.f, 1e-4f) << "the mover ends where it was sent";
}

// Reach is half a row box, 0.5, plus how far the mover extends along x: 0.3 for the box, 0.3 *
// sqrt(2) for its corner when turned by 45 degrees, 0.4 for the sphere, and 0.8 for the capsule,
// half its height of 1.6. The small y and z offsets of the start leave this unchanged, since the
// foremost point still meets a flat side. The names become test names, so they must be unique and
// free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, SlideThroughRow,
    ::testing::Values(
        SlideCase{"BoxTrigger", ColliderShape::Kind::Box, true, false, false, 0.f, 0.8f},
        SlideCase{"BoxTriggerMovedByMovePosition", ColliderShape::Kind::Box, true, false, true, 0.f, 0.8f},
        SlideCase{"TurnedBoxTrigger", ColliderShape::Kind::Box, true, false, false, 45.f,
                  0.5f + 0.3f * std::sqrt(2.f)},
        SlideCase{"SphereTrigger", ColliderShape::Kind::Sphere, true, false, false, 0.f, 0.9f},
        SlideCase{"LyingCapsuleTrigger", ColliderShape::Kind::Capsule, true, false, false, 0.f, 1.3f},
        SlideCase{"SolidBoxThroughStaticTriggers", ColliderShape::Kind::Box, false, true, false, 0.f, 0.8f},
        SlideCase{"SolidKinematicBoxThroughStaticBoxes", ColliderShape::Kind::Box, false, false, false, 0.f,
                  0.8f}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- changes to shape and scale are seen at the very next step ---------------------------------------

TEST_F(PhysicsEvents, TriggerGrownByScaleOverlapsMoreAtTheNextStep) {
    // With default boxes of side 1, T reaches 0.5 + 0.5 = 1.0 and misses the neighbours at 1.2. At
    // scale 3 it reaches 1.5 + 0.5 = 2.0 and meets both, and back at scale 1 it has to lose both
    // again.
    for (bool scaleParent : {false, true}) {
        SCOPED_TRACE(scaleParent ? "parent scaled" : "own scale");
        Scene local;
        std::vector<std::string> events;
        auto box = [&](const char* name, float x) {
            GameObject* o = local.CreateObject(name);
            o->transform()->SetPosition(Vec3(x, 0.f, 0.f));
            o->AddComponent<BoxCollider>();
            o->AddComponent<Listener>()->log = &events;
        };
        box("Left", -1.2f);
        box("Right", 1.2f);
        GameObject* holder = local.CreateObject("Holder");
        GameObject* t = local.CreateObject("T", holder->transform());
        t->AddComponent<Rigidbody>()->isKinematic = true;
        t->AddComponent<BoxCollider>()->isTrigger = true;
        t->AddComponent<Listener>()->log = &events;
        local.RunFrame(kStep);
        EXPECT_TRUE(events.empty());

        // T sits at its holder's origin, so scaling the holder widens T without shifting it.
        Transform* scaled = scaleParent ? holder->transform() : t->transform();
        scaled->SetLocalScale(Vec3(3.f, 1.f, 1.f));
        events.clear();
        local.RunFrame(kStep);
        EXPECT_EQ(Sorted(events), Sorted({"T TriggerEnter Left", "Left TriggerEnter T",
                                          "T TriggerEnter Right", "Right TriggerEnter T"}));

        scaled->SetLocalScale(Vec3(1.f));
        events.clear();
        local.RunFrame(kStep);
        EXPECT_EQ(Sorted(events), Sorted({"T TriggerExit Left", "Left TriggerExit T", "T TriggerExit Right",
                                          "Right TriggerExit T"}));
    }
}

// T spans 0.5 to each side. The shrunken box reaches 0.5 + 0.1 = 0.6, short of its distance of
// 0.9, and the small sphere 0.5 + 0.1 = 0.6, short of 0.8. The capsule stands 1.3 above T, and at
// height 0.4 it extends only 0.2 from its centre, so the two are apart. No transform moves in
// these cases: the changed field alone must end the overlap.
TEST_F(PhysicsEvents, ShapeFieldChangesEndTheOverlapAtTheNextStep) {
    struct Case {
        const char* name;
        std::function<Collider*(PhysicsEvents&)> make;
        std::function<void(Collider*)> pushAway;
    };
    const std::vector<Case> cases = {
        {"box center",
         [](PhysicsEvents& f) { return f.Box("Other", Vec3(0.8f, 0, 0), Vec3(1.f), false, false); },
         [](Collider* c) { c->center = Vec3(100.f, 0.f, 0.f); }},
        {"box size",
         [](PhysicsEvents& f) { return f.Box("Other", Vec3(0.9f, 0, 0), Vec3(1.f), false, false); },
         [](Collider* c) { static_cast<BoxCollider*>(c)->size = Vec3(0.2f); }},
        {"sphere radius",
         [](PhysicsEvents& f) { return f.Add<SphereCollider>("Other", Vec3(0.8f, 0, 0), false, false); },
         [](Collider* c) { static_cast<SphereCollider*>(c)->radius = 0.1f; }},
        {"capsule height",
         [](PhysicsEvents& f) {
             auto* k = f.Add<CapsuleCollider>("Other", Vec3(0.f, 1.3f, 0), false, false);
             k->radius = 0.2f;
             return k;
         },
         [](Collider* c) { static_cast<CapsuleCollider*>(c)->height = 0.4f; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene& s = scene;
        // Clears the previous case out of the shared scene. Whatever this frame logs is dropped by
        // the next Frame() call.
        for (GameObject* root : s.roots()) s.Destroy(root);
        s.RunFrame(kStep);
        Box("T", Vec3(0.f), Vec3(1.f), true, true);
        Collider* other = c.make(*this);
        EXPECT_EQ(Sorted(Frame()), Sorted({"T TriggerEnter Other", "Other TriggerEnter T"}));
        c.pushAway(other);
        EXPECT_EQ(Sorted(Frame()), Sorted({"T TriggerExit Other", "Other TriggerExit T"}));
        // An exit is delivered once, and the step after it is silent.
        EXPECT_TRUE(Frame().empty());
    }
}

// ---- leaving the world drops pairs silently ------------------------------------------------------------

TEST_F(PhysicsEvents, DisabledDeactivatedOrDestroyedCollidersDropPairsWithoutExit) {
    struct Case {
        const char* name;
        std::function<void(Scene&, Collider*)> leave;
        std::function<void(Scene&, Collider*)> back;  // null: gone for good
    };
    const std::vector<Case> cases = {
        {"collider disabled", [](Scene&, Collider* c) { c->SetEnabled(false); },
         [](Scene&, Collider* c) { c->SetEnabled(true); }},
        {"object deactivated", [](Scene&, Collider* c) { c->gameObject()->SetActive(false); },
         [](Scene&, Collider* c) { c->gameObject()->SetActive(true); }},
        {"parent deactivated",
         [](Scene&, Collider* c) { c->transform()->parent()->gameObject()->SetActive(false); },
         [](Scene&, Collider* c) { c->transform()->parent()->gameObject()->SetActive(true); }},
        {"object destroyed", [](Scene& s, Collider* c) { s.Destroy(c->gameObject()); }, nullptr},
        {"collider destroyed alone", [](Scene& s, Collider* c) { s.Destroy(c); }, nullptr},
    };
    // Part has a parent of its own so that it can also be switched off from above. T and Part both
    // lie at the origin and overlap throughout, so silence here comes from leaving the world and
    // not from moving apart.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s;
        std::vector<std::string> events;
        auto make = [&](const char* name, Transform* parent, bool body) {
            GameObject* o = s.CreateObject(name, parent);
            if (body) o->AddComponent<Rigidbody>()->isKinematic = true;
            BoxCollider* b = o->AddComponent<BoxCollider>();
            b->isTrigger = body;
            o->AddComponent<Listener>()->log = &events;
            return b;
        };
        make("T", nullptr, true);
        GameObject* parent = s.CreateObject("Parent");
        BoxCollider* part = make("Part", parent->transform(), false);
        auto frame = [&] {
            events.clear();
            s.RunFrame(kStep);
            return Sorted(events);
        };
        EXPECT_EQ(frame(), Sorted({"T TriggerEnter Part", "Part TriggerEnter T"}));
        EXPECT_EQ(frame(), Sorted({"T TriggerStay Part", "Part TriggerStay T"}));
        c.leave(s, part);
        // Neither side hears anything, in the step that drops the pair or in the one after it.
        EXPECT_TRUE(frame().empty());
        EXPECT_TRUE(frame().empty());
        // The destroyed cases end here, as part can no longer be used.
        if (!c.back) continue;
        c.back(s, part);
        EXPECT_EQ(frame(), Sorted({"T TriggerEnter Part", "Part TriggerEnter T"}))
            << "a new pair, not a stay";
    }
}

// The sync visits only transforms that told it they moved: every way a collider comes to move is seen.
TEST_F(PhysicsEvents, MovesReachTheWorldHoweverTheColliderComesToMove) {
    struct Case {
        const char* name;
        // Null when the case needs no preparation.
        std::function<void(Scene&, BoxCollider* part)> before;  // then a few steps
        std::function<void(Scene&, BoxCollider* part)> move;    // brings the part into the trigger
    };
    auto grandparent = [](BoxCollider* p) { return p->transform()->parent()->parent(); };
    // Part starts at x = 5 and has to end at 0, where T is. A grandparent at -5 gives -5 + 5 = 0,
    // and a parent at -1 with a local position of 1 gives 0 too. The carrier at -5 works because
    // SetParent with false keeps the local position of 5.
    const std::vector<Case> cases = {
        {"own transform", nullptr, [](Scene&, BoxCollider* p) { p->transform()->SetPosition(Vec3(0.f)); }},
        {"grandparent", nullptr,
         [&](Scene&, BoxCollider* p) { grandparent(p)->SetPosition(Vec3(-5.f, 0.f, 0.f)); }},
        {"parent then own, unread in between", nullptr,
         [](Scene&, BoxCollider* p) {
             p->transform()->parent()->SetPosition(Vec3(-1.f, 0.f, 0.f));
             p->transform()->SetLocalPosition(Vec3(1.f, 0.f, 0.f));
         }},
        {"re-parented under a moved object", nullptr,
         [&](Scene& s, BoxCollider* p) {
             GameObject* carrier = s.CreateObject("Carrier");
             carrier->transform()->SetPosition(Vec3(-5.f, 0.f, 0.f));
             p->transform()->SetParent(carrier->transform(), false);
         }},
        {"a second collider on the object gone",
         [](Scene& s, BoxCollider* p) { s.Destroy(p->gameObject()->AddComponent<BoxCollider>()); },
         [](Scene&, BoxCollider* p) { p->transform()->SetPosition(Vec3(0.f)); }},
        {"collider disabled and enabled again",
         [](Scene&, BoxCollider* p) {
             p->SetEnabled(false);
             p->SetEnabled(true);
         },
         [&](Scene&, BoxCollider* p) { grandparent(p)->SetPosition(Vec3(-5.f, 0.f, 0.f)); }},
        {"its body removed", [](Scene& s, BoxCollider* p) { s.Destroy(p->GetComponent<Rigidbody>()); },
         [](Scene&, BoxCollider* p) { p->transform()->SetPosition(Vec3(0.f)); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s;
        std::vector<std::string> events;
        GameObject* t = s.CreateObject("T");
        t->AddComponent<Rigidbody>()->isKinematic = true;
        t->AddComponent<BoxCollider>()->isTrigger = true;
        t->AddComponent<Listener>()->log = &events;
        GameObject* top = s.CreateObject("Top");
        GameObject* middle = s.CreateObject("Middle", top->transform());
        GameObject* part = s.CreateObject("Part", middle->transform());
        part->transform()->SetLocalPosition(Vec3(5.f, 0.f, 0.f));
        part->AddComponent<Rigidbody>()->isKinematic = true;
        BoxCollider* box = part->AddComponent<BoxCollider>();
        // The collider is already known to the world after these frames, so the later move has to
        // be noticed as a move and cannot slip in with the first registration.
        for (int i = 0; i < 2; ++i) s.RunFrame(kStep);
        if (c.before) {
            c.before(s, box);
            for (int i = 0; i < 2; ++i) s.RunFrame(kStep);
        }
        ASSERT_TRUE(events.empty());
        c.move(s, box);
        s.RunFrame(kStep);
        // Part has no listener, so a single line is expected. The log is not cleared along the
        // way, which means this also rules out stray events from the earlier frames.
        EXPECT_EQ(events, std::vector<std::string>{"T TriggerEnter Part"});
    }
}

// ---- delivery order ----------------------------------------------------------------------------------

std::vector<std::string> RunPile(bool disturbHeap) {
    // Blocks of 64 to 646 bytes, allocated between the objects, shift where those objects land on
    // the heap. An order that depended on addresses could then differ between the two runs.
    // Declared first, the blocks outlive the scene and are not handed back while it is being
    // built.
    std::vector<std::unique_ptr<char[]>> clutter;
    std::vector<std::string> events;
    Scene s;
    GameObject* ground = s.CreateObject("Ground");
    ground->transform()->SetPosition(Vec3(0.f, -0.5f, 0.f));
    ground->AddComponent<BoxCollider>()->size = Vec3(20.f, 1.f, 20.f);
    ground->AddComponent<Listener>()->log = &events;
    for (int i = 0; i < 24; ++i) {
        if (disturbHeap) clutter.emplace_back(new char[size_t(64 + 97 * (i % 7))]);
        GameObject* o = s.CreateObject("Box" + std::to_string(i));
        // Six layers of four, too far apart to overlap at the start. Box7, for example, is at x =
        // 3 * 0.7 = 2.1, y = 1 + 1.1 = 2.1 and z = 0.4. The uneven z offsets keep the layers from
        // lining up as they fall.
        o->transform()->SetPosition(
            Vec3(float(i % 4) * 0.7f, 1.f + float(i / 4) * 1.1f, float(i % 3) * 0.4f));
        o->AddComponent<Rigidbody>();
        o->AddComponent<BoxCollider>()->size = Vec3(0.6f);
        o->AddComponent<Listener>()->log = &events;
    }
    // The zone covers y from 0 to 1 over the lower part of the pile, so trigger events mix with
    // the collisions.
    GameObject* zone = s.CreateObject("Zone");
    zone->transform()->SetPosition(Vec3(1.f, 0.5f, 0.4f));
    BoxCollider* z = zone->AddComponent<BoxCollider>();
    z->isTrigger = true;
    z->size = Vec3(3.f, 1.f, 2.f);
    zone->AddComponent<Listener>()->log = &events;
    for (int f = 0; f < 120; ++f) {
        // The markers tie events to their step, so an event that arrives a step late makes the
        // logs differ even if the sequence is the same.
        events.push_back("-- " + std::to_string(f));
        s.RunFrame(kStep);
    }
    return events;
}

TEST(PhysicsOrder, DeliveryIsTheSameAcrossRuns) {
    std::vector<std::string> first = RunPile(false);
    std::vector<std::string> second = RunPile(true);
    // The markers account for only 120 lines. The minimum makes sure that the comparison below
    // covers hundreds of real events, since two nearly empty logs would match as well.
    ASSERT_GT(first.size(), 500u);
    EXPECT_NE(std::find(first.begin(), first.end(), "Zone TriggerEnter Box0"), first.end());
    EXPECT_EQ(first, second);
}

// Creation order runs against position here, since B is on the right and A on the left, so sorting
// by x would give another result. T is the one with the body, yet it comes second in both pairs
// because it was created last. A and B are 1.2 apart and do not meet.
TEST_F(PhysicsEvents, PairsArriveSortedByCreationAndSidesInOrder) {
    // Created B, A, T: the pair (B, T) comes before (A, T), and B's side of it before T's.
    Box("B", Vec3(0.6f, 0, 0), Vec3(1.f), false, false);
    Box("A", Vec3(-0.6f, 0, 0), Vec3(1.f), false, false);
    Box("T", Vec3(0.f), Vec3(1.f), true, true);
    EXPECT_EQ(Frame(), (std::vector<std::string>{"B TriggerEnter T", "T TriggerEnter B", "A TriggerEnter T",
                                                 "T TriggerEnter A"}));
}

// ---- handlers that change the world while events are delivered ----------------------------------------

TEST_F(PhysicsEvents, HandlersMayDestroyOrDisableWhatTheyMeet) {
    struct Case {
        const char* name;
        std::function<void(Scene&, Collider& other)> act;
    };
    // Each action takes P1 out while the pair with P2 is still waiting to be delivered. That must
    // not disturb the rest of the delivery, so T still meets P2.
    const std::vector<Case> cases = {
        {"destroy the other object", [](Scene& s, Collider& o) { s.Destroy(o.gameObject()); }},
        {"disable the other collider", [](Scene&, Collider& o) { o.SetEnabled(false); }},
        {"deactivate the other object", [](Scene&, Collider& o) { o.gameObject()->SetActive(false); }},
        {"destroy the other collider alone", [](Scene& s, Collider& o) { s.Destroy(&o); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s;
        std::vector<std::string> events;
        auto make = [&](const char* name, float x, bool body) {
            GameObject* o = s.CreateObject(name);
            o->transform()->SetPosition(Vec3(x, 0.f, 0.f));
            if (body) o->AddComponent<Rigidbody>()->isKinematic = true;
            o->AddComponent<BoxCollider>()->isTrigger = body;
            Listener* l = o->AddComponent<Listener>();
            l->log = &events;
            return l;
        };
        Listener* t = make("T", 0.f, true);
        make("P1", 0.7f, false);
        make("P2", -0.7f, false);
        // Acts on enters only, and only T has a hook. P1 and P2 merely log, so a line from either
        // would show that its side was still called.
        t->onEvent = [&](Listener&, const std::string& kind, Collider& other) {
            if (kind == "TriggerEnter") c.act(s, other);
        };
        s.RunFrame(kStep);
        // T's side of each pair comes first (T was created first); the other side then has nothing to meet.
        EXPECT_EQ(events, (std::vector<std::string>{"T TriggerEnter P1", "T TriggerEnter P2"}));
        for (int f = 0; f < 3; ++f) {
            events.clear();
            s.RunFrame(kStep);
            EXPECT_TRUE(events.empty()) << "no stay and no exit for pairs whose collider went";
        }
    }
}

// T is destroyed in its first callback, so neither P1's side of that pair nor the pair with P2 may
// follow. The log therefore holds a single line, although T overlaps both boxes.
TEST_F(PhysicsEvents, AHandlerDestroyingItsOwnObjectStopsItsOtherPairs) {
    Listener* t = Box("T", Vec3(0.f), Vec3(1.f), true, true)->GetComponent<Listener>();
    Box("P1", Vec3(0.7f, 0, 0), Vec3(1.f), false, false);
    Box("P2", Vec3(-0.7f, 0, 0), Vec3(1.f), false, false);
    t->onEvent = [&](Listener& self, const std::string&, Collider&) { scene.Destroy(self.gameObject()); };
    EXPECT_EQ(Frame(), (std::vector<std::string>{"T TriggerEnter P1"}));
    EXPECT_TRUE(Frame().empty());
    // After two frames the object can no longer be found by name, so it has left the scene and not
    // just the physics world.
    EXPECT_EQ(scene.Find("T"), nullptr);
}

}  // namespace
