/*
 * Runs short scenes frame by frame and checks how materials, world settings and contact pairs come
 * out. The content tests take types and fields from the type registry and feed them JSON, so
 * refused values and their messages are tested along with the effect of accepted ones. Results are
 * read from positions, from the world's settings or from a log filled by collision callbacks.
 * Changes to the scene show after the next RunFrame, so a test steps before it looks.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/content/Reflection.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Collision.h"
#include "platform/physics/PhysicsWorld.h"
#include "platform/physics/PhysicsWorldSettings.h"
#include "platform/physics/Rigidbody.h"
#include "platform/scene/Scene.h"

using namespace wy;

namespace {

constexpr float kStep = 0.02f;

// Attaches a new instance of the named type, then sets the JSON fields one by one through
// reflection. The type and field names must exist, as both lookups are dereferenced at once. A
// value that Set refuses fails the test, but the remaining fields are still set.
Component* AddFromContent(GameObject* o, const char* type, const nlohmann::json& fields) {
    const TypeInfo* info = TypeRegistry::Find(type);
    Component* c = o->AddComponent(info->Create(), info->executionOrder());
    for (auto& [name, value] : fields.items()) {
        std::string error;
        EXPECT_TRUE(info->FindField(name)->Set(*c, value, ResolveContext::For(*c), &error)) << error;
    }
    return c;
}

// A brick dropped or pushed onto a ground, both sides with the material given as content writes it.
struct Surface : ::testing::Test {
    Scene scene;
    GameObject* Box(const char* name, const Vec3& at, const Vec3& size, const nlohmann::json& material) {
        GameObject* o = scene.CreateObject(name);
        o->transform()->SetPosition(at);
        AddFromContent(o, "BoxCollider", {{"size", {size.x, size.y, size.z}}, {"material", material}});
        return o;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) scene.RunFrame(kStep);
    }
};

// The ground's top is at y = -0.5 + 0.5 = 0, so a brick of side 0.5 rests at 0.25. Sixty steps of
// 0.02 make 1.2 s, in which a push of 4 without friction covers about 4.8, past the limit of 3.
// The drop falls 2 - 0.25 = 1.75; a rebound keeping 0.9 of the speed climbs about 0.81 * 1.75 =
// 1.4, well over 0.8.
TEST_F(Surface, FrictionAndBounceComeFromEachSidesMaterial) {
    struct Case {
        const char* name;
        nlohmann::json material;  // on both sides
        bool slides;              // a push along the ground carries it far
        bool bounces;             // a drop comes back up
    };
    const std::vector<Case> cases = {
        {"grippy", {{"friction", 1.0}}, false, false},
        {"ice", {{"friction", 0.0}}, true, false},
        {"rubber", {{"friction", 1.0}, {"bounce", 0.9}}, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The cases share one scene, so the old objects go and a frame runs before new ones take
        // the same places.
        for (GameObject* root : scene.roots()) scene.Destroy(root);
        scene.RunFrame(kStep);
        Box("Ground", Vec3(0.f, -0.5f, 0.f), Vec3(40.f, 1.f, 40.f), c.material);
        GameObject* pushed = Box("Pushed", Vec3(0.f, 0.25f, 0.f), Vec3(0.5f), c.material);
        Rigidbody* slider = pushed->AddComponent<Rigidbody>();
        GameObject* dropped = Box("Dropped", Vec3(10.f, 2.f, 0.f), Vec3(0.5f), c.material);
        Rigidbody* faller = dropped->AddComponent<Rigidbody>();
        Frames(2);
        slider->SetVelocity(Vec3(4.f, 0.f, 0.f));
        float highestAfterImpact = 0.f;
        bool landed = false;
        for (int i = 0; i < 60; ++i) {
            scene.RunFrame(kStep);
            float y = dropped->transform()->position().y;
            // 0.3 is just above the resting height of 0.25. Heights count from the first step
            // below it, so the fall itself is not taken for a bounce.
            landed |= y < 0.3f;
            if (landed) highestAfterImpact = std::max(highestAfterImpact, y);
        }
        EXPECT_EQ(pushed->transform()->position().x > 3.f, c.slides) << pushed->transform()->position().x;
        EXPECT_EQ(highestAfterImpact > 0.8f, c.bounces) << highestAfterImpact;
        EXPECT_FALSE(faller->isKinematic);
    }
}

TEST(PhysicsContent, MaterialFieldsAreCheckedWhereTheyAreRead) {
    const FieldInfo* field = TypeRegistry::Find("BoxCollider")->FindField("material");
    ASSERT_NE(field, nullptr);
    struct Case {
        nlohmann::json value;
        const char* error;  // null: accepted
    };
    // Either key may be left out, or both. The expected text is searched in pointer and message
    // joined together, so it can name the bad key's path or part of the wording.
    const std::vector<Case> cases = {
        {{{"friction", 0.8}, {"bounce", 0.1}}, nullptr},
        {{{"bounce", 1.0}}, nullptr},
        {nlohmann::json::object(), nullptr},
        {{{"friction", -1}}, "/friction"},
        {{{"bounce", 1.5}}, "/bounce"},
        {{{"friction", "high"}}, "wants a number"},
        {{{"grip", 1}}, "unknown key \"grip\""},
        {0.5, "wants {"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value.dump());
        FieldError fault;
        bool ok = field->Check(c.value, ResolveContext(), fault);
        std::string error = fault.pointer + " " + fault.message;
        EXPECT_EQ(ok, c.error == nullptr) << error;
        if (c.error) {
            EXPECT_NE(error.find(c.error), std::string::npos) << error;
        }
    }
}

TEST(PhysicsContent, WorldSettingsComeFromTheSceneAndBadOnesFallBack) {
    Scene scene;
    GameObject* o = scene.CreateObject("Physics");
    auto* settings = static_cast<PhysicsWorldSettings*>(AddFromContent(
        o, "PhysicsWorldSettings",
        {{"solverIterations", 4}, {"sleepLinear", 0.3}, {"sleepAngular", 0.25}, {"contactSlop", 0.01}}));
    scene.RunFrame(kStep);
    PhysicsWorld& world = scene.Service<PhysicsWorld>();
    EXPECT_EQ(world.settings(), (PhysicsSettings{4, 0.3f, 0.25f, 0.01f}));

    // Written straight to the component, these values bypass the field setters, and the world has
    // to deal with them. The fallback is per field: the sleep limits keep 0.3 and 0.25.
    settings->solverIterations = 0;
    settings->contactSlop = -1.f;
    scene.RunFrame(kStep);
    EXPECT_EQ(world.settings(), (PhysicsSettings{PhysicsSettings{}.solverIterations, 0.3f, 0.25f,
                                                 PhysicsSettings{}.contactSlop}));
}

// ---- which pairs are reported, and to whom --------------------------------------------------------------

class Heard : public Component {
public:
    std::vector<std::string>* log = nullptr;
    void OnCollisionEnter(const Collision& c) override { log->push_back("enter " + c.gameObject()->name); }
    void OnCollisionStay(const Collision& c) override { log->push_back("stay " + c.gameObject()->name); }
};

TEST(PhysicsPairs, TwoKinematicSolidsAreNoPairButAListenerAddedLaterHearsTheOngoingContact) {
    Scene scene;
    std::vector<std::string> log;
    auto box = [&](const char* name, float x, bool kinematic) {
        GameObject* o = scene.CreateObject(name);
        o->transform()->SetPosition(Vec3(x, 0.25f, 0.f));
        o->AddComponent<Rigidbody>()->isKinematic = kinematic;
        o->AddComponent<BoxCollider>()->size = Vec3(0.5f);
        return o;
    };
    GameObject* ground = scene.CreateObject("Ground");
    ground->transform()->SetPosition(Vec3(0.f, -0.5f, 0.f));
    ground->AddComponent<BoxCollider>()->size = Vec3(20.f, 1.f, 20.f);
    GameObject* a = box("A", 0.f, true);
    box("B", 0.4f, true);  // overlapping A by 0.1
    a->AddComponent<Heard>()->log = &log;
    // A's bottom also meets the ground's top at exactly y = 0, and that touch must stay silent
    // too. log.front() is evaluated only when the expectation fails, so the log then has an entry.
    for (int i = 0; i < 3; ++i) scene.RunFrame(kStep);
    EXPECT_TRUE(log.empty()) << log.front();

    // A loose brick resting on the ground: its pair is kept even while nobody listens to it.
    GameObject* brick = box("Brick", 5.f, false);
    for (int i = 0; i < 50; ++i) scene.RunFrame(kStep);
    // After 50 steps the contact is old, so the newcomer hears a stay and no enter: the phase
    // belongs to the pair, not to the listener.
    brick->AddComponent<Heard>()->log = &log;
    scene.RunFrame(kStep);
    EXPECT_EQ(log, (std::vector<std::string>{"stay Ground"}));
}

}  // namespace
