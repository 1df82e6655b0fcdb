/*
 * Runs rigid bodies, colliders, triggers and queries in small scenes and checks poses, events and
 * sleep after a known number of frames. Most scenes rest on a ground box whose top is at y = 0, so
 * a settled body's height is half its own size. Listener components count the callbacks that
 * contacts and overlaps produce. Changes made between frames take effect when the next frame steps
 * the world, and several tests check exactly when that happens. Tests with a table of cases build
 * a fresh Scene per case, so nothing carries over from one to the next.
 */
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/content/Reflection.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/CapsuleCollider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/SphereCollider.h"
#include "platform/scene/Scene.h"

using namespace wy;

namespace {

// The tests count on one frame advancing physics by one step of this length, so 50 frames are one
// second.
constexpr float kStep = 0.02f;

// A box collider on a new object of its own scene.
GameObject* BoxIn(Scene& s, const char* name, const Vec3& p, const Vec3& size) {
    GameObject* o = s.CreateObject(name);
    o->transform()->SetPosition(p);
    o->AddComponent<BoxCollider>()->size = size;
    return o;
}

// Counts collision events by kind and keeps the first entering collision.
class Impacts : public Component {
public:
    int enters = 0, stays = 0, exits = 0, triggerEnters = 0, triggerStays = 0, triggerExits = 0;
    Collision first;
    void OnCollisionEnter(const Collision& c) override {
        // The post-increment lets only the first hit through. The collision is stored by value, so
        // the test can read it long after the callback has returned.
        if (enters++ == 0) first = c;
    }
    void OnCollisionStay(const Collision&) override { ++stays; }
    void OnCollisionExit(const Collision&) override { ++exits; }
    void OnTriggerEnter(Collider&) override { ++triggerEnters; }
    void OnTriggerStay(Collider&) override { ++triggerStays; }
    void OnTriggerExit(Collider&) override { ++triggerExits; }
};

struct PhysicsBodies : ::testing::Test {
    Scene scene;
    // Initialised from scene, so scene must stay declared above it.
    PhysicsWorld& world = scene.Service<PhysicsWorld>();

    GameObject* Box(const std::string& name, const Vec3& position, const Vec3& size,
                    Transform* parent = nullptr) {
        GameObject* o = scene.CreateObject(name, parent);
        o->transform()->SetPosition(position);
        o->AddComponent<BoxCollider>()->size = size;
        return o;
    }
    GameObject* Ground() { return Box("Ground", Vec3(0.f, -0.5f, 0.f), Vec3(40.f, 1.f, 40.f)); }
    // Callers add the collider first and the body afterwards; the new body takes over colliders
    // already on its object.
    Rigidbody* Body(GameObject* o, bool kinematic = false) {
        Rigidbody* rb = o->AddComponent<Rigidbody>();
        rb->isKinematic = kinematic;
        return rb;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) scene.RunFrame(kStep);
    }
};

TEST_F(PhysicsBodies, LoosePartFallsRestsOnTheGroundAndSleeps) {
    // Writing the field and calling the setter must both release the part, so the same checks run
    // for each.
    struct Case {
        const char* name;
        std::function<void(Rigidbody&)> release;
    };
    const std::vector<Case> cases = {
        {"SetIsKinematic", [](Rigidbody& rb) { rb.SetIsKinematic(false); }},
        {"field", [](Rigidbody& rb) { rb.isKinematic = false; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s;
        GameObject* ground = s.CreateObject("Ground");
        ground->transform()->SetPosition(Vec3(0.f, -0.5f, 0.f));
        ground->AddComponent<BoxCollider>()->size = Vec3(20.f, 1.f, 20.f);
        Impacts* groundSide = ground->AddComponent<Impacts>();
        GameObject* part = s.CreateObject("Part");
        part->transform()->SetPosition(Vec3(0.f, 3.f, 0.f));
        Rigidbody* rb = part->AddComponent<Rigidbody>();
        rb->isKinematic = true;
        part->AddComponent<BoxCollider>();
        Impacts* partSide = part->AddComponent<Impacts>();

        for (int i = 0; i < 20; ++i) s.RunFrame(kStep);
        EXPECT_EQ(part->transform()->position(), Vec3(0.f, 3.f, 0.f)) << "kinematic parts hold still";

        c.release(*rb);
        int framesToSleep = 0;
        // The cap ends the loop for a part that never settles, and the checks after it then fail
        // instead of the test hanging.
        while (!rb->IsSleeping() && framesToSleep < 600) {
            s.RunFrame(kStep);
            ++framesToSleep;
        }
        EXPECT_TRUE(rb->IsSleeping());
        EXPECT_LT(framesToSleep, 300);
        Vec3 at = part->transform()->position();
        // The ground's top is at y = 0 and the part's collider is 1 unit high, so its centre rests
        // at 0.5.
        EXPECT_NEAR(at.y, 0.5f, 0.01f);
        EXPECT_NEAR(at.x, 0.f, 1e-3f);
        EXPECT_LT(glm::length(rb->velocity()), 0.11f);
        EXPECT_LT(glm::distance(rb->position(), at), 1e-5f) << "the transform holds the body's pose";

        EXPECT_EQ(partSide->enters, 1);
        EXPECT_EQ(partSide->exits, 0) << "resting contact must not flicker";
        EXPECT_EQ(groundSide->enters, 1);
        EXPECT_EQ(groundSide->exits, 0);
        EXPECT_GT(partSide->stays, 50);
        // A touching pair reports to both objects in the same step, so the two counts must agree.
        EXPECT_EQ(partSide->stays, groundSide->stays);

        const Collision& hit = partSide->first;
        EXPECT_EQ(hit.gameObject(), ground);
        EXPECT_FALSE(hit.rigidbody);
        ASSERT_FALSE(hit.contacts.empty());
        EXPECT_GT(hit.contacts[0].normal.y, 0.99f) << "normals face the receiver";
        EXPECT_LT(hit.contacts[0].separation, 0.f);
        // The part drops 2.5 units before landing. By v * v = 2 * g * h it lands faster than 5 for
        // any gravity above 5, while a value read after the solver would be near 0.
        EXPECT_LT(hit.relativeVelocity.y, -5.f) << "the impact speed, from before the solver stopped it";
        // The ground receives the same hit seen from its own side, so both the velocity and the
        // normal change sign.
        EXPECT_GT(groundSide->first.relativeVelocity.y, 5.f);
        EXPECT_LT(groundSide->first.contacts[0].normal.y, -0.99f);

        for (int i = 0; i < 20; ++i) s.RunFrame(kStep);
        EXPECT_EQ(part->transform()->position(), at) << "a sleeping body stays put";
        EXPECT_EQ(partSide->exits, 0);
    }
}

TEST_F(PhysicsBodies, TriggersNeverPushBodies) {
    Ground();
    // The zone spans y 1.25 to 1.75. The brick starts above it and comes to rest with its top at
    // 0.5, so it passes right through and should give one enter and one exit.
    GameObject* zone = Box("Zone", Vec3(0.f, 1.5f, 0.f), Vec3(4.f, 0.5f, 4.f));
    zone->GetComponent<BoxCollider>()->isTrigger = true;
    GameObject* brick = Box("Brick", Vec3(0.f, 3.f, 0.f), Vec3(0.5f));
    Body(brick);
    Impacts* seen = brick->AddComponent<Impacts>();
    Frames(150);
    EXPECT_NEAR(brick->transform()->position().y, 0.25f, 0.01f);
    EXPECT_EQ(seen->triggerEnters, 1);
    EXPECT_EQ(seen->triggerExits, 1);
    EXPECT_EQ(seen->enters, 1) << "only the ground is solid";
}

TEST_F(PhysicsBodies, DynamicBodiesWriteTheirPoseBackAndHonourTeleports) {
    GameObject* o = Box("Crate", Vec3(0.f), Vec3(1.f));
    Rigidbody* rb = Body(o);
    // Without gravity and angular drag the pose depends only on the velocities set here. After 25
    // frames, 0.5 s, that is 0.5 units along x and half of pi, 90 degrees, about y.
    rb->useGravity = false;
    rb->angularDrag = 0.f;
    rb->SetVelocity(Vec3(1.f, 0.f, 0.f));
    rb->SetAngularVelocity(Vec3(0.f, glm::pi<float>(), 0.f));
    Frames(25);
    EXPECT_NEAR(o->transform()->position().x, 0.5f, 1e-4f);
    EXPECT_LT(math::Angle(o->transform()->rotation(), math::Euler(Vec3(0.f, 90.f, 0.f))), 0.5f);

    o->transform()->SetPosition(Vec3(5.f, 2.f, 0.f));
    Frames(1);
    // The next step starts from the teleported place and still applies the old velocity: 5 + 1 *
    // 0.02 = 5.02. A body that ignored the new transform would carry on from 0.5.
    EXPECT_NEAR(o->transform()->position().x, 5.02f, 1e-4f);
    EXPECT_NEAR(o->transform()->position().y, 2.f, 1e-5f);
    EXPECT_NEAR(rb->velocity().x, 1.f, 1e-4f) << "a teleport keeps the velocity";
}

TEST_F(PhysicsBodies, KinematicMovePositionPushesWhatItMeets) {
    Ground();
    GameObject* crate = Box("Crate", Vec3(0.f, 0.5f, 0.f), Vec3(1.f));
    Body(crate);
    // The blade's front face starts at x = -1, half a unit short of the crate's face at -0.5, so
    // the first steps move it through free space.
    GameObject* blade = Box("Blade", Vec3(-1.5f, 0.5f, 0.f), Vec3(1.f, 0.8f, 2.f));
    Rigidbody* push = Body(blade, true);
    Frames(10);
    for (int k = 1; k <= 60; ++k) {
        // Moving 0.04 per step is 2 units per second. After 60 steps the blade is at x = 0.9 with
        // its front at 1.4, so a crate pushed ahead of it has its centre near 1.9.
        Vec3 target(-1.5f + 0.04f * float(k), 0.5f, 0.f);
        push->MovePosition(target);
        Frames(1);
        ASSERT_LT(glm::distance(blade->transform()->position(), target), 1e-5f) << "written after the step";
    }
    EXPECT_GT(crate->transform()->position().x, 1.5f);
}

TEST_F(PhysicsBodies, CollidersBelongToTheNearestBodyAndItsObjectHearsTheirEvents) {
    GameObject* root = scene.CreateObject("Vehicle");
    Rigidbody* rb = Body(root, true);
    Impacts* vehicleSide = root->AddComponent<Impacts>();
    GameObject* shovel = Box("Shovel", Vec3(2.f, 0.f, 0.f), Vec3(1.f), root->transform());
    shovel->GetComponent<BoxCollider>()->isTrigger = true;
    // The shovel was created under the vehicle, so its body is known before any frame has run.
    // Reparenting an existing collider, as below, shows only after a step.
    EXPECT_EQ(shovel->GetComponent<BoxCollider>()->attachedRigidbody(), rb);
    // The rubble spans x 2 to 3 and the shovel 1.5 to 2.5, so they overlap from the start.
    Box("Rubble", Vec3(2.5f, 0.f, 0.f), Vec3(1.f));
    Frames(1);
    EXPECT_EQ(vehicleSide->triggerEnters, 1) << "the body's object hears its child collider's events";

    GameObject* loose = Box("Loose", Vec3(-5.f, 0.f, 0.f), Vec3(1.f));
    BoxCollider* looseCollider = loose->GetComponent<BoxCollider>();
    EXPECT_EQ(looseCollider->attachedRigidbody(), nullptr);
    loose->transform()->SetParent(root->transform());
    Frames(1);
    EXPECT_EQ(looseCollider->attachedRigidbody(), rb) << "picked up at the next step";
    loose->transform()->SetParent(nullptr);
    Frames(1);
    EXPECT_EQ(looseCollider->attachedRigidbody(), nullptr);

    GameObject* late = Box("Late", Vec3(0.f, 5.f, 0.f), Vec3(1.f));
    Rigidbody* lateBody = Body(late);
    EXPECT_EQ(late->GetComponent<BoxCollider>()->attachedRigidbody(), lateBody)
        << "a new body claims its colliders";
    // Disabling the body releases its colliders at once, without waiting for a step, just as
    // adding it claimed them at once.
    lateBody->SetEnabled(false);
    EXPECT_EQ(late->GetComponent<BoxCollider>()->attachedRigidbody(), nullptr);
    float y = late->transform()->position().y;
    Frames(10);
    EXPECT_EQ(late->transform()->position().y, y) << "without its body the collider is static";
}

// A pair nobody heard is known unheard; once one of its colliders joins a body whose object listens,
// that object hears it at the next step, though no component came or went anywhere.
TEST_F(PhysicsBodies, AColliderJoiningABodyIsHeardThroughItsObject) {
    GameObject* root = scene.CreateObject("Vehicle");
    Body(root, true);
    Impacts* vehicleSide = root->AddComponent<Impacts>();
    GameObject* loose = Box("Loose", Vec3(-5.f, 0.f, 0.f), Vec3(1.f));
    // The gate is centred on the loose box, so the two overlap from the first step, and neither
    // object has a listener.
    GameObject* gate = Box("Gate", Vec3(-5.f, 0.f, 0.f), Vec3(2.f));
    gate->GetComponent<BoxCollider>()->isTrigger = true;
    Body(gate, true);
    // These frames let the pair grow old while unheard. When the vehicle joins it the overlap is
    // not new, which is why the test looks for a stay and not an enter.
    Frames(10);
    EXPECT_EQ(vehicleSide->triggerStays, 0);
    loose->transform()->SetParent(root->transform());
    Frames(1);
    EXPECT_GT(vehicleSide->triggerStays, 0);
}

TEST_F(PhysicsBodies, ABodyLeftWithoutSupportWakesAndFalls) {
    struct Case {
        const char* name;
        std::function<void(Scene&, GameObject* shelf)> remove;
    };
    const std::vector<Case> cases = {
        {"shelf destroyed", [](Scene& s, GameObject* shelf) { s.Destroy(shelf); }},
        {"shelf collider disabled",
         [](Scene&, GameObject* shelf) { shelf->GetComponent<BoxCollider>()->SetEnabled(false); }},
        {"shelf teleported away",
         [](Scene&, GameObject* shelf) { shelf->transform()->SetPosition(Vec3(50.f, 2.f, 0.f)); }},
        {"static shelf disabled",
         [](Scene&, GameObject* shelf) { shelf->GetComponent<BoxCollider>()->SetEnabled(false); }},
        {"static shelf shrunk",
         [](Scene&, GameObject* shelf) {
             auto* box = shelf->GetComponent<BoxCollider>();
             // The shelf spans x 0 to 3. Cut to a width of 0.5 around 1.5 it covers 1.25 to 1.75,
             // which no longer reaches the brick at 0.25 to 0.75.
             box->size = Vec3(0.5f, box->size.get().y, box->size.get().z);
         }},
        {"static shelf moved by its center",
         [](Scene&, GameObject* shelf) {
             // Only the collider moves here, 10 units down and below the ground; the object's
             // transform is unchanged, so the change has to be noticed through the collider's
             // field.
             shelf->GetComponent<BoxCollider>()->center = Vec3(0.f, -10.f, 0.f);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Scene s;
        auto box = [&](const char* name, const Vec3& p, const Vec3& size) { return BoxIn(s, name, p, size); };
        box("Ground", Vec3(0.f, -0.5f, 0.f), Vec3(40.f, 1.f, 40.f));
        GameObject* shelf = box("Shelf", Vec3(1.5f, 2.f, 0.f), Vec3(3.f, 0.5f, 3.f));
        // The case name decides the setup: a name beginning with "static" leaves the shelf without
        // a body, any other gives it a kinematic one. Renaming a case can therefore change what it
        // tests.
        if (!std::string(c.name).starts_with("static")) shelf->AddComponent<Rigidbody>()->isKinematic = true;
        // The brick's underside is at 2.35 and the shelf's top at 2.25, so it drops 0.1 and then
        // settles.
        GameObject* brick = box("Brick", Vec3(0.5f, 2.6f, 0.f), Vec3(0.5f));
        Rigidbody* rb = brick->AddComponent<Rigidbody>();
        for (int i = 0; i < 400 && !rb->IsSleeping(); ++i) s.RunFrame(kStep);
        // The brick must be asleep before its support goes, since an awake one would fall anyway
        // and the wake would go untested.
        ASSERT_TRUE(rb->IsSleeping());
        c.remove(s, shelf);
        for (int i = 0; i < 100; ++i) s.RunFrame(kStep);
        EXPECT_NEAR(brick->transform()->position().y, 0.25f, 0.02f);
    }
}

TEST_F(PhysicsBodies, ForcesAndDrag) {
    auto make = [&](const Vec3& p) {
        Rigidbody* rb = Body(Box("B", p, Vec3(1.f)));
        rb->useGravity = false;
        return rb;
    };
    Rigidbody* kicked = make(Vec3(0.f, 0.f, 0.f));
    kicked->mass = 2.f;
    Frames(1);
    // The impulse is divided by the mass, 4 / 2 = 2, and the velocity is read straight away with
    // no step in between.
    kicked->AddForce(Vec3(4.f, 0.f, 0.f), ForceMode::Impulse);
    EXPECT_NEAR(kicked->velocity().x, 2.f, 1e-5f);

    Rigidbody* left = make(Vec3(-10.f, 0.f, 0.f));
    Rigidbody* right = make(Vec3(-6.f, 0.f, 0.f));
    Rigidbody* far = make(Vec3(-8.f, 0.f, 20.f));
    Frames(1);
    // Left and right are 2 units from the blast, so each gets 10 * (1 - 2 / 5) = 6. Distance runs
    // to the body's centre: measured to the box's near face, 1.5 away, it would give 7.
    for (Rigidbody* rb : {left, right, far})
        rb->AddExplosionForce(10.f, Vec3(-8.f, 0.f, 0.f), 5.f, 0.f, ForceMode::VelocityChange);
    EXPECT_NEAR(left->velocity().x, -6.f, 1e-4f) << "10 at the centre, fading over 5";
    EXPECT_NEAR(right->velocity().x, 6.f, 1e-4f);
    EXPECT_EQ(far->velocity(), Vec3(0.f)) << "beyond the radius";

    Rigidbody* dragged = make(Vec3(0.f, 0.f, 30.f));
    dragged->drag = 1.f;
    dragged->SetVelocity(Vec3(0.f, 0.f, 10.f));
    Frames(50);
    // Each step divides the velocity by 1 + drag * step = 1.02, leaving about 3.715 after 50
    // steps. The tolerance is tight enough to reject continuous decay, which would give about
    // 3.679.
    EXPECT_NEAR(dragged->velocity().z, 10.f * std::pow(1.f / 1.02f, 50.f), 0.02f);
}

TEST_F(PhysicsBodies, RaysAndOverlapsAreExact) {
    Ground();
    GameObject* zone = Box("Zone", Vec3(0.f, 2.f, 0.f), Vec3(2.f));
    zone->GetComponent<BoxCollider>()->isTrigger = true;
    GameObject* crate = Box("Crate", Vec3(0.f, 5.f, 0.f), Vec3(1.f));
    Rigidbody* crateBody = Body(crate, true);
    GameObject* cube = Box("Cube", Vec3(10.f, 0.5f, 0.f), Vec3(1.f));
    Frames(1);

    RaycastHit hit;
    // The direction has length 2 on purpose: the distance must still come out in world units, 10 -
    // 5.5 = 4.5 to the crate's top, and not in multiples of the vector.
    ASSERT_TRUE(world.Raycast(Vec3(0.f, 10.f, 0.f), Vec3(0.f, -2.f, 0.f), hit));
    EXPECT_EQ(hit.collider->gameObject(), crate);
    EXPECT_EQ(hit.rigidbody.get(), crateBody);
    EXPECT_NEAR(hit.distance, 4.5f, 1e-3f);
    EXPECT_NEAR(hit.normal.y, 1.f, 1e-4f);

    QueryFilter pastCrate;
    pastCrate.ignoreBody = crateBody;
    ASSERT_TRUE(world.Raycast(Vec3(0.f, 10.f, 0.f), Vec3(0.f, -1.f, 0.f), hit, 100.f, pastCrate));
    EXPECT_EQ(hit.collider->gameObject()->name, "Ground") << "triggers are skipped unless asked for";
    EXPECT_NEAR(hit.point.y, 0.f, 1e-3f);
    pastCrate.includeTriggers = true;
    ASSERT_TRUE(world.Raycast(Vec3(0.f, 10.f, 0.f), Vec3(0.f, -1.f, 0.f), hit, 100.f, pastCrate));
    // With triggers included and the crate ignored, the zone's top at y = 3 is met before the
    // ground.
    EXPECT_EQ(hit.collider->gameObject(), zone);
    // The crate is 4.5 away, so a limit of 4 ends the ray before anything is hit.
    EXPECT_FALSE(world.Raycast(Vec3(0.f, 10.f, 0.f), Vec3(0.f, -1.f, 0.f), hit, 4.f));

    // Near the cube's corner: the bounding boxes meet well before the shapes do.
    Vec3 corner(10.5f, 1.f, 0.5f);
    // Stepping 0.4 along each axis puts the point 0.4 * sqrt(3), about 0.693, from the corner,
    // between the two radii tried below.
    Vec3 out = corner + Vec3(0.4f);
    EXPECT_TRUE(world.OverlapSphere(out, 0.6f).empty());
    EXPECT_EQ(world.OverlapSphere(out, 0.75f), std::vector<Collider*>{cube->GetComponent<BoxCollider>()});
    // Unrotated, the query box begins at x = 10.6, a gap of 0.1 from the cube's face at 10.5.
    // Turned 45 degrees about y it reaches 0.707 to the side, to about 10.39, and overlaps. Its
    // bottom stays at 0.1, clear of the ground.
    Vec3 beside(11.1f, 0.6f, 0.f);
    EXPECT_TRUE(world.OverlapBox(beside, Vec3(0.5f)).empty());
    EXPECT_EQ(world.OverlapBox(beside, Vec3(0.5f), math::Euler(Vec3(0.f, 45.f, 0.f))),
              std::vector<Collider*>{cube->GetComponent<BoxCollider>()});

    // The box runs from y = -1.5 to 5.5, through the whole stack. The filter includes triggers,
    // which lets the zone in, and ignores no body.
    auto wide =
        world.OverlapBox(Vec3(0.f, 2.f, 0.f), Vec3(0.5f, 3.5f, 0.5f), Quat(1, 0, 0, 0), {true, nullptr});
    EXPECT_EQ(wide.size(), 3u) << "ground, zone and crate, in creation order";
    EXPECT_EQ(wide.front()->gameObject()->name, "Ground");

    // A collider made this frame is seen where it was put, even before the next step.
    GameObject* fresh = Box("Fresh", Vec3(0.f), Vec3(1.f));
    fresh->transform()->SetPosition(Vec3(20.f, 0.5f, 0.f));
    ASSERT_TRUE(world.Raycast(Vec3(20.f, 10.f, 0.f), Vec3(0.f, -1.f, 0.f), hit));
    EXPECT_EQ(hit.collider->gameObject(), fresh);
}

TEST_F(PhysicsBodies, ComponentsMadeFromContentTakeTheirFieldsAtTheNextStep) {
    // Builds a component by its registered type name and sets its fields through reflection. The
    // component is already on its object when the values arrive, so the physics side has to pick
    // them up afterwards.
    auto add = [&](GameObject* o, const char* type, const nlohmann::json& fields) {
        const TypeInfo* info = TypeRegistry::Find(type);
        ASSERT_NE(info, nullptr) << type;
        Component* c = o->AddComponent(info->Create(), info->executionOrder());
        for (auto& [name, value] : fields.items()) {
            std::string error;
            ASSERT_NE(info->FindField(name), nullptr) << type << "." << name;
            EXPECT_TRUE(info->FindField(name)->Set(*c, value, ResolveContext::For(*c), &error)) << error;
        }
    };
    GameObject* ground = scene.CreateObject("Ground");
    ground->transform()->SetPosition(Vec3(0.f, -0.5f, 0.f));
    add(ground, "BoxCollider", {{"size", {20, 1, 20}}});
    GameObject* log = scene.CreateObject("Log");
    log->transform()->SetPosition(Vec3(0.f, 2.f, 0.f));
    add(log, "Rigidbody",
        {{"mass", 2}, {"isKinematic", false}, {"interpolation", "Interpolate"}, {"drag", 0.1}});
    add(log, "CapsuleCollider", {{"radius", 0.25}, {"height", 2}, {"direction", "X"}, {"center", {0, 0, 0}}});
    // This small trigger sits at the origin, inside the space where the log comes to rest, and
    // must not hold it up.
    add(scene.CreateObject("Zone"), "SphereCollider", {{"isTrigger", true}, {"radius", 0.1}});
    Frames(100);
    // On its side the capsule rests at its radius, 0.25; upright, with a height of 2, its centre
    // would be at 1.
    EXPECT_NEAR(log->transform()->position().y, 0.25f, 0.01f) << "lying along X, not standing on end";
    EXPECT_EQ(log->GetComponent<Rigidbody>()->interpolation, RigidbodyInterpolation::Interpolate);
}

}  // namespace

// A kinematic body sleeps while it stands; whatever way it comes to overlap a resting brick, the brick
// wakes and is pushed out.
TEST_F(PhysicsBodies, StandingKinematicBodyWakesWhatItComesToOverlap) {
    // The ram's near face starts at x = 0.5 and the brick's side is at 0.25. Moving the ram to 0.6
    // brings its face to 0.1, and growing it to a width of 2 brings it to 0, so each case ends in
    // an overlap.
    struct Case {
        const char* name;
        std::function<void(GameObject&)> intrude;
    };
    const std::vector<Case> cases = {
        {"teleport", [](GameObject& o) { o.transform()->SetPosition(Vec3(0.6f, 0.5f, 0.f)); }},
        {"MovePosition",
         [](GameObject& o) { o.GetComponent<Rigidbody>()->MovePosition(Vec3(0.6f, 0.5f, 0.f)); }},
        {"grown collider", [](GameObject& o) { o.GetComponent<BoxCollider>()->size = Vec3(2.f, 1.f, 1.f); }},
    };
    // With few dynamic bodies the wake tests each one's box; with many it searches the broadphase. With
    // many kinematic bodies placed in the same step, the broadphase meets them in one pass after the sync.
    for (int crowd : {0, 40})
        for (int placed : {0, 60})
            for (const Case& c : cases) {
                SCOPED_TRACE(std::string(c.name) + ", " + std::to_string(crowd) + " more bricks, " +
                             std::to_string(placed) + " kinematic bodies placed with the ram");
                Scene s;
                auto box = [&](const char* name, const Vec3& p, const Vec3& size) {
                    return BoxIn(s, name, p, size);
                };
                box("Ground", Vec3(0.f, -0.5f, 0.f), Vec3(40.f, 1.f, 40.f));
                // The extra bricks stand in rows of ten, one unit apart and at z = 10 or beyond,
                // so they touch neither each other nor the ram and brick.
                for (int i = 0; i < crowd; ++i)
                    box("Far", Vec3(-15.f + float(i % 10), 0.25f, 10.f + float(i / 10)), Vec3(0.5f))
                        ->AddComponent<Rigidbody>();
                std::vector<GameObject*> bystanders;
                for (int i = 0; i < placed; ++i) {
                    bystanders.push_back(
                        box("Bystander", Vec3(15.f + float(i % 10), 0.5f, float(i / 10)), Vec3(1.f)));
                    bystanders.back()->AddComponent<Rigidbody>()->isKinematic = true;
                }
                GameObject* brick = box("Brick", Vec3(0.f, 0.25f, 0.f), Vec3(0.5f));
                Rigidbody* rb = brick->AddComponent<Rigidbody>();
                GameObject* ram = box("Ram", Vec3(1.f, 0.5f, 0.f), Vec3(1.f));
                ram->AddComponent<Rigidbody>()->isKinematic = true;
                for (int i = 0; i < 400 && !rb->IsSleeping(); ++i) s.RunFrame(kStep);
                ASSERT_TRUE(rb->IsSleeping());
                // The bystanders move in the same gap between frames as the ram, so the next step
                // has to handle them together. They stay at x = 15 or more, far from the brick.
                for (GameObject* o : bystanders)
                    o->transform()->SetPosition(o->transform()->position() + Vec3(0.f, 0.f, 2.f));
                c.intrude(*ram);
                for (int i = 0; i < 30; ++i) s.RunFrame(kStep);
                // Only the distance matters, as the solver may push the brick out sideways or
                // upwards.
                EXPECT_GT(glm::distance(brick->transform()->position(), Vec3(0.f, 0.25f, 0.f)), 0.05f)
                    << "the brick was pushed out of the ram";
            }
}

// Counts what a trigger hears, per collider.
class TriggerLog : public Component {
public:
    // Reading a missing key with operator[] inserts a zero, so a collider that was never heard of
    // simply counts as 0 in the checks.
    std::map<const Collider*, int> enters, stays, exits;
    void OnTriggerEnter(Collider& other) override { ++enters[&other]; }
    void OnTriggerStay(Collider& other) override { ++stays[&other]; }
    void OnTriggerExit(Collider& other) override { ++exits[&other]; }
};

// A trigger growing in place over a row of boxes keeps each one from its enter on; shrinking lets them go.
TEST_F(PhysicsBodies, GrowingTriggerKeepsWhatItReachedAndShrinkingLetsGo) {
    GameObject* zone = Box("Zone", Vec3(0.f), Vec3(1.f));
    zone->GetComponent<BoxCollider>()->isTrigger = true;
    Body(zone, true);
    TriggerLog* log = zone->AddComponent<TriggerLog>();
    std::vector<Collider*> row;
    for (int i = 1; i <= 3; ++i)
        row.push_back(Box("Crate", Vec3(float(i), 0.f, 0.f), Vec3(0.5f))->GetComponent<BoxCollider>());
    // Crate i (its near face at i - 0.25) is reached once the zone's half-width passes it.
    for (int step = 1; step <= 35; ++step) {
        // The half-width is 0.5 + 0.1 * step, so the crates' near faces at 0.75, 1.75 and 2.75 are
        // passed at steps 3, 13 and 23. By step 35 it is 4, with the crates wholly inside, which
        // must still count as touching.
        zone->transform()->SetLocalScale(Vec3(1.f + 0.2f * float(step)));
        Frames(1);
    }
    for (Collider* c : row) {
        EXPECT_EQ(log->enters[c], 1);
        EXPECT_EQ(log->exits[c], 0);
    }
    EXPECT_GT(log->stays[row[0]], log->stays[row[2]]) << "the nearest was reached first";
    // Back at a half-width of 0.5 the zone is short of even the nearest crate, so a single step
    // has to report three exits together.
    zone->transform()->SetLocalScale(Vec3(1.f));
    Frames(1);
    for (Collider* c : row) EXPECT_EQ(log->exits[c], 1);
}
