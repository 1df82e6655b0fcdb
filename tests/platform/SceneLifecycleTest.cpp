/*
 * Pins down the order in which a Scene runs hooks, routines, delayed calls and tweens, and when
 * objects, references and services come to an end. Recorder components append "Object.Hook"
 * strings to the current test's list through g_calls, and per-object scripts change the scene from
 * inside a hook. RunFrame drives time, and Take hands over the list and empties it, so each
 * comparison covers only what happened since the last one. The other tests use small components of
 * their own for routine lifetimes, transforms, lookups and services.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/core/Time.h"
#include "platform/scene/Scene.h"
#include "platform/tween/Tween.h"

using namespace wy;

namespace {

// Points at the list of the running CallLog test and is null otherwise, in which case Rec stores
// nothing.
std::vector<std::string>* g_calls = nullptr;

// Records every hook as "Object.Hook"; a per-object script acts at chosen frames.
class Recorder : public Component {
public:
    using Script = std::function<void(Recorder&, const std::string& hook)>;
    // Keyed by object name, so objects with the same name would share a script.
    static inline std::map<std::string, Script> scripts;

    void Rec(const std::string& hook) {
        // The hook is recorded before its script runs, so calls that the script causes appear
        // after the hook that caused them.
        if (g_calls) g_calls->push_back(gameObject()->name + "." + hook);
        auto it = scripts.find(gameObject()->name);
        if (it != scripts.end()) it->second(*this, hook);
    }
    void Awake() override { Rec("Awake"); }
    void OnEnable() override { Rec("OnEnable"); }
    void Start() override { Rec("Start"); }
    void FixedUpdate() override { Rec("FixedUpdate"); }
    void Update() override { Rec("Update"); }
    void LateUpdate() override { Rec("LateUpdate"); }
    void OnDisable() override { Rec("OnDisable"); }
    void OnDestroy() override { Rec("OnDestroy"); }

    void Delayed() { Rec("Delayed"); }

    // Each mark shows which wait has just ended. The part before the first co_await runs as soon
    // as StartRoutine is called. The endless loop at the end would record a tick every frame if
    // the routine were left running.
    Routine Walk() {
        Rec("routine0");
        co_await NextFrame{};
        Rec("routine1");
        co_await Seconds(0.04f);
        Rec("routine2");
        co_await EndOfFrame{};
        Rec("routine3");
        for (;;) {
            co_await NextFrame{};
            Rec("tick");
        }
    }
};

class EarlyRecorder : public Recorder {
public:
    // Runs before plain Recorders in Start and the update hooks; Awake and OnEnable below still
    // follow creation order.
    static constexpr int kExecutionOrder = -10;
};

struct CallLog : ::testing::Test {
    std::vector<std::string> calls;
    void SetUp() override { g_calls = &calls; }
    void TearDown() override {
        g_calls = nullptr;
        // The scripts are static and capture locals of the test by reference, so they must not
        // survive into the next test.
        Recorder::scripts.clear();
    }
    // The calls recorded since the last Take().
    std::vector<std::string> Take() { return std::exchange(calls, {}); }
};

using V = std::vector<std::string>;

TEST_F(CallLog, HooksRoutinesDelayedCallsAndTweensFollowTheFrameOrder) {
    Scene scene;
    GameObject *a, *b, *c;
    {
        // Hooks are held back until Finish, so every Awake in the tree comes before the first
        // OnEnable. C is inactive by then and gets neither.
        TreeBuild build(scene);
        a = build.CreateObject("A");
        a->AddComponent<Recorder>();
        b = build.CreateObject("B");
        b->AddComponent<EarlyRecorder>();
        c = build.CreateObject("C");
        c->AddComponent<Recorder>();
        c->SetActive(false);
        build.Finish();
    }
    EXPECT_EQ(Take(), (V{"A.Awake", "B.Awake", "A.OnEnable", "B.OnEnable"}));

    Ref<GameObject> d;
    Recorder::scripts["A"] = [&](Recorder& r, const std::string& hook) {
        // The first RunFrame of this scene is frame 1.
        if (hook == "Update" && Time::frameCount() == 1) {
            r.StartRoutine(r.Walk());
            r.Invoke(&Recorder::Delayed, 0.02f);
            tween::LocalMove(r.transform(), Vec3(1, 0, 0), 0.03f).OnComplete([&r] { r.Rec("tweenDone"); });
            // An object made during Update wakes at once but waits for the next frame for Start
            // and its first Update.
            d = scene.CreateObject("D");
            d->AddComponent<Recorder>();
        }
    };
    // B updates before A and C because of its order, so what it changes here already affects them
    // in the same frame.
    Recorder::scripts["B"] = [&](Recorder&, const std::string& hook) {
        if (hook != "Update") return;
        if (Time::frameCount() == 2) {
            // C wakes inside this call and starts one frame later. D still gets the rest of its
            // hooks in frame 2 and is removed at the end.
            c->SetActive(true);
            scene.Destroy(d.get());
        }
        if (Time::frameCount() == 5) a->SetActive(false);
        if (Time::frameCount() == 6) a->SetActive(true);
    };

    const float dt = Scene::kFixedStep;  // one physics step a frame
    scene.RunFrame(dt);
    EXPECT_EQ(Take(), (V{"B.Start", "A.Start", "B.FixedUpdate", "A.FixedUpdate", "B.Update", "A.Update",
                         "A.routine0", "D.Awake", "D.OnEnable", "B.LateUpdate", "A.LateUpdate"}));

    scene.RunFrame(dt);
    // After the Update hooks come routines, then delayed calls, then tweens, and only then
    // LateUpdate. D ends last, after every LateUpdate.
    EXPECT_EQ(Take(), (V{"D.Start", "B.FixedUpdate", "A.FixedUpdate", "D.FixedUpdate", "B.Update", "C.Awake",
                         "C.OnEnable", "A.Update", "D.Update", "A.routine1", "A.Delayed", "A.tweenDone",
                         "B.LateUpdate", "A.LateUpdate", "D.LateUpdate", "D.OnDisable", "D.OnDestroy"}));
    EXPECT_FALSE(d);

    scene.RunFrame(dt);
    EXPECT_EQ(Take(), (V{"C.Start", "B.FixedUpdate", "A.FixedUpdate", "C.FixedUpdate", "B.Update", "A.Update",
                         "C.Update", "B.LateUpdate", "A.LateUpdate", "C.LateUpdate"}));

    scene.RunFrame(dt);  // the routine's 0.04 s are up; its end-of-frame wait comes after LateUpdate
    EXPECT_EQ(Take(),
              (V{"B.FixedUpdate", "A.FixedUpdate", "C.FixedUpdate", "B.Update", "A.Update", "C.Update",
                 "A.routine2", "B.LateUpdate", "A.LateUpdate", "C.LateUpdate", "A.routine3"}));

    scene.RunFrame(dt);  // deactivating A stops its routine: no tick
    // A had its FixedUpdate before B switched it off, then misses Update and LateUpdate.
    EXPECT_EQ(Take(), (V{"B.FixedUpdate", "A.FixedUpdate", "C.FixedUpdate", "B.Update", "A.OnDisable",
                         "C.Update", "B.LateUpdate", "C.LateUpdate"}));

    scene.RunFrame(dt);
    // A is enabled in time for its own Update in this frame. Awake and Start do not run again, and
    // its stopped routine does not resume.
    EXPECT_EQ(Take(), (V{"B.FixedUpdate", "C.FixedUpdate", "B.Update", "A.OnEnable", "A.Update", "C.Update",
                         "B.LateUpdate", "A.LateUpdate", "C.LateUpdate"}));
}

TEST_F(CallLog, DestroyRunsChildrenFirstAndClearsEveryRef) {
    Scene scene;
    GameObject* parent = scene.CreateObject("P");
    parent->AddComponent<Recorder>();
    GameObject* child = scene.CreateObject("K", parent->transform());
    // Refs watch an object without keeping it alive, and turn false once it is destroyed.
    Ref<Recorder> childRecorder = child->AddComponent<Recorder>();
    Ref<Transform> childTransform = child->transform();
    scene.RunFrame(0.01f);
    // Throws away the calls from setup and the first frame.
    Take();

    scene.Destroy(parent);
    EXPECT_TRUE(childRecorder) << "destruction waits for the end of the frame";
    scene.RunFrame(0.01f);
    // Both objects get a whole frame first. Then the child is disabled and destroyed completely
    // before its parent is touched.
    EXPECT_EQ(Take(), (V{"P.FixedUpdate", "K.FixedUpdate", "P.Update", "K.Update", "P.LateUpdate",
                         "K.LateUpdate", "K.OnDisable", "K.OnDestroy", "P.OnDisable", "P.OnDestroy"}));
    EXPECT_FALSE(childRecorder);
    EXPECT_FALSE(childTransform);
    EXPECT_EQ(scene.objectCount(), 0u);
}

TEST_F(CallLog, InactiveObjectWakesOnFirstActivationAndDisabledComponentGetsNoHooks) {
    Scene scene;
    GameObject* o = scene.CreateObject("O");
    // Switched off before the component is added, since adding it to an active object would wake
    // it at once.
    o->SetActive(false);
    o->AddComponent<Recorder>();
    scene.RunFrame(0.01f);
    EXPECT_TRUE(Take().empty());
    o->SetActive(true);
    EXPECT_EQ(Take(), (V{"O.Awake", "O.OnEnable"}));
    auto* r = o->GetComponent<Recorder>();
    r->SetEnabled(false);
    scene.RunFrame(0.01f);
    // Disabled before its first frame, so it gets no Start either.
    EXPECT_EQ(Take(), (V{"O.OnDisable"}));
    r->SetEnabled(true);
    scene.RunFrame(0.01f);
    // The postponed Start comes now, while Awake is not repeated. There is no FixedUpdate because
    // time builds up across frames and this one does not complete a physics step.
    EXPECT_EQ(Take(), (V{"O.OnEnable", "O.Start", "O.Update", "O.LateUpdate"}));
}

TEST_F(CallLog, ATreeBuiltUnderAnInactiveParentWaitsForItsActivation) {
    Scene scene;
    GameObject* holder = scene.CreateObject("Holder");
    holder->SetActive(false);
    {
        TreeBuild build(scene);
        GameObject* top = build.CreateObject("Top", holder->transform());
        top->AddComponent<Recorder>();
        build.CreateObject("Leaf", top->transform())->AddComponent<Recorder>();
        // Finish runs no hooks here: Top is active itself, but its parent is not.
        build.Finish();
        EXPECT_FALSE(top->activeInHierarchy());
    }
    EXPECT_TRUE(Take().empty());
    holder->SetActive(true);
    EXPECT_EQ(Take(), (V{"Top.Awake", "Leaf.Awake", "Top.OnEnable", "Leaf.OnEnable"}));
}

// ticks counts passes through an endless routine and fired counts delayed calls, so the two
// lifetimes can be told apart.
class Ticker : public Component {
public:
    int ticks = 0;
    int fired = 0;
    void Fire() { ++fired; }
    Routine Tick() {
        for (;;) {
            ++ticks;
            co_await NextFrame{};
        }
    }
};

TEST(Routines, EndWithTheirObjectAndDelayedCallsWithTheirComponent) {
    Scene scene;
    GameObject* o = scene.CreateObject("O");
    auto* t = o->AddComponent<Ticker>();
    t->StartRoutine(t->Tick());
    t->Invoke(&Ticker::Fire, 0.05f);
    EXPECT_TRUE(t->IsInvoking(&Ticker::Fire));
    for (int i = 0; i < 3; ++i) scene.RunFrame(0.01f);
    EXPECT_EQ(t->ticks, 4);  // once when started, then a frame each
    EXPECT_EQ(scene.routines().RunningCount(), 1u);

    o->SetActive(false);
    EXPECT_EQ(scene.routines().RunningCount(), 0u);
    o->SetActive(true);
    // Before and after the deactivation makes six frames of 0.01 s, enough for the 0.05 s call to
    // fire once. ticks stays at 4 because reactivating does not restart a routine.
    for (int i = 0; i < 3; ++i) scene.RunFrame(0.01f);
    EXPECT_EQ(t->ticks, 4);
    EXPECT_EQ(t->fired, 1) << "a delayed call outlives deactivation";

    t->StartRoutine(t->Tick());
    t->Invoke(&Ticker::Fire, 1.f);
    t->CancelInvoke(&Ticker::Fire);
    EXPECT_FALSE(t->IsInvoking(&Ticker::Fire));
    // Left pending on purpose, together with a running routine, so that Destroy has both to clean
    // up.
    t->Invoke(&Ticker::Fire, 1.f);
    scene.Destroy(o);
    scene.RunFrame(0.01f);
    EXPECT_EQ(scene.routines().RunningCount(), 0u);
    // 120 frames make 1.2 s, past the 1 s delay. t is gone by now, so the test must not read it.
    for (int i = 0; i < 120; ++i) scene.RunFrame(0.01f);  // nothing fires on a destroyed component
}

class SelfStopper : public Component {
public:
    int steps = 0;
    RoutineHandle handle;
    Routine Run() {
        for (;;) {
            ++steps;
            // The routine is still executing when it is stopped. It runs on to the next co_await
            // and is never resumed, which leaves steps at 2.
            if (steps == 2) StopRoutine(handle);  // stopping itself mid-run
            co_await NextFrame{};
        }
    }
};

TEST(Routines, StopFromInsideAndSecondsCountFrameByFrame) {
    Scene scene;
    auto* s = scene.CreateObject("S")->AddComponent<SelfStopper>();
    // The first pass runs inside StartRoutine, before handle is assigned. That is why the routine
    // stops itself on the second pass and not the first.
    s->handle = s->StartRoutine(s->Run());
    for (int i = 0; i < 5; ++i) scene.RunFrame(0.01f);
    EXPECT_EQ(s->steps, 2);

    struct Waiter : Component {
        int resumedAtFrame = -1;
        Routine Wait() {
            co_await Seconds(1.f);
            resumedAtFrame = int(Time::frameCount());
        }
    };
    auto* w = scene.CreateObject("W")->AddComponent<Waiter>();
    int64_t startFrame = Time::frameCount();
    w->StartRoutine(w->Wait());
    // Ten frames more than needed, so a resume that came a frame late would be recorded and fail
    // the comparison with its real number.
    for (int i = 0; i < 70; ++i) scene.RunFrame(1.f / 60.f);
    EXPECT_EQ(w->resumedAtFrame, startFrame + 60)
        << "sixty frames of 1/60 s make one second despite float sums";
}

TEST(SceneModel, TransformsKeepWorldPoseWhenReparentedAndFindByPathAndType) {
    Scene scene;
    GameObject* p = scene.CreateObject("Parent");
    p->transform()->SetPosition({10, 0, 0});
    p->transform()->SetLocalScale(Vec3(2.f));
    p->transform()->SetEulerAngles({0, 90, 0});
    GameObject* k = scene.CreateObject("Kid");
    k->transform()->SetPosition({10, 0, 5});
    // By default the world pose is kept and the local values are worked out to match: under a
    // scale of 2 the 5 units become 2.5, and the kid's overall scale stays 1.
    k->transform()->SetParent(p->transform());
    Vec3 world = k->transform()->position();
    EXPECT_NEAR(world.x, 10, 1e-4);
    EXPECT_NEAR(world.z, 5, 1e-4);
    EXPECT_NEAR(k->transform()->lossyScale().x, 1.f, 1e-5);
    EXPECT_NEAR(glm::length(k->transform()->localPosition()), 2.5f, 1e-4);  // 5 units under a scale of 2
    // Now the local values stay and the kid moves along, still 5 units from its parent.
    p->transform()->SetPosition({0, 0, 0});
    EXPECT_NEAR(glm::length(k->transform()->position()), 5.f, 1e-4);

    // With false the local values are kept instead, so the local distance of 2.5 becomes the world
    // distance.
    k->transform()->SetParent(nullptr, false);
    EXPECT_NEAR(glm::length(k->transform()->position()), 2.5f, 1e-4);
    k->transform()->SetParent(p->transform());

    EXPECT_EQ(scene.Find("/Parent/Kid"), k);
    EXPECT_EQ(scene.Find("Parent/Nobody"), nullptr);
    k->AddComponent<Ticker>();
    EXPECT_EQ(p->GetComponentInChildren<Ticker>(), k->GetComponent<Ticker>());
    // The search upwards starts at the object itself, so it finds k's own Transform and not the
    // parent's.
    EXPECT_EQ(k->GetComponentInParent<Transform>(), k->transform());
    k->SetActive(false);
    // Inactive objects are passed over unless true is given; the same holds for the scene-wide
    // search.
    EXPECT_EQ(p->GetComponentInChildren<Ticker>(), nullptr);
    EXPECT_NE(p->GetComponentInChildren<Ticker>(true), nullptr);
    EXPECT_EQ(scene.FindObjectOfType<Ticker>(), nullptr);
    EXPECT_NE(scene.FindObjectOfType<Ticker>(true), nullptr);

    // A parent deactivated hides the child too; reactivating does not revive what was off itself.
    k->SetActive(true);
    p->SetActive(false);
    EXPECT_FALSE(k->activeInHierarchy());
    EXPECT_TRUE(k->activeSelf());
    p->SetActive(true);
    EXPECT_TRUE(k->activeInHierarchy());
}

TEST(SceneModel, ForwardFollowsYawAndLookAt) {
    Scene scene;
    Transform* t = scene.CreateObject("T")->transform();
    t->SetEulerAngles({0, 90, 0});
    // Without rotation forward is +Z; a yaw of 90 degrees turns it to +X.
    EXPECT_NEAR(t->forward().x, 1.f, 1e-5);
    t->SetPosition({0, 0, 0});
    t->LookAt({0, 0, -3});
    EXPECT_NEAR(t->forward().z, -1.f, 1e-5);
    EXPECT_NEAR(t->up().y, 1.f, 1e-5);
    // Angles in degrees survive the trip through a quaternion. They are well short of 90, where
    // different triples can describe the same rotation.
    Vec3 e = math::EulerAngles(math::Euler({10, 20, 30}));
    EXPECT_NEAR(e.x, 10, 1e-3);
    EXPECT_NEAR(e.y, 20, 1e-3);
    EXPECT_NEAR(e.z, 30, 1e-3);
}

}  // namespace

namespace {

// alive is static so that it can still be read after the scene, and the service with it, has gone.
struct Registry : wy::SceneService {
    explicit Registry(wy::Scene&) {}
    ~Registry() override { alive = false; }
    static inline bool alive = false;
    int members = 0;
};

struct Member : wy::Component {
    void OnEnable() override { ++scene()->Service<Registry>().members; }
    void OnDestroy() override {
        // Runs while the scene is being destroyed, which is when the service must still exist.
        EXPECT_TRUE(Registry::alive) << "a service outlives every object's OnDestroy";
        --scene()->Service<Registry>().members;
    }
};

TEST(SceneModel, ServicesAreMadeOnceAndOutliveTheObjects) {
    {
        wy::Scene scene;
        Registry::alive = true;
        // The first OnEnable makes the service and the second finds the same one. Components wake
        // as they are added, so members is 2 without running a frame.
        scene.CreateObject("A")->AddComponent<Member>();
        scene.CreateObject("B")->AddComponent<Member>();
        EXPECT_EQ(scene.Service<Registry>().members, 2);
        EXPECT_EQ(scene.FindService<Registry>(), &scene.Service<Registry>());
    }
    EXPECT_FALSE(Registry::alive);
}

}  // namespace
