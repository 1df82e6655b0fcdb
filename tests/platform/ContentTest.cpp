/*
 * Builds scenes from JSON content on disk and checks both the objects that come out and the errors
 * that bad content gives. Assets loads a file into a shared template, a scene instantiates it, and
 * the test components below show which field values, references and hook calls arrived.
 * CheckContent goes over a whole content root without a scene, and its verdicts are compared with
 * what loading does. The fixture points Assets at the shared "yard" files, while tests that write
 * their own files make a temporary root and either select it or hand it to the check. The Assets
 * root, the call record and the headless switch outlive a single test, so each has to be set again
 * or restored.
 */
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <thread>

#include <gtest/gtest.h>

#include "platform/content/Content.h"
#include "platform/content/ContentLimits.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/host/Host.h"
#include "platform/scene/Scene.h"

namespace fs = std::filesystem;
using nlohmann::json;
using namespace wy;

namespace {

enum class CtSize { Small, Large, Huge };
// The names are registered here so that content can spell a value by name: "Huge" is accepted for
// a CtSize field, while "Hueg" is reported as an error at that field.
WY_ENUM(CtSize, Small, Large, Huge)

class CtTarget : public Component {
public:
    int hits = 0;
    // The number after the class name is the execution order, and the fields after it are the ones
    // content may set. A field left out of the list would be refused as unknown, as "hitz" is in
    // the error cases.
    WY_COMPONENT(CtTarget, 0, hits)
};

// Holds a field of each kind the scene file test reads, with some types used twice so that one
// file can write the same kind of value in different ways. The defaults differ from the values
// that test expects wherever it checks for a set value, so a field the loader skipped shows up as
// a failure.
class CtAll : public Component {
public:
    bool flag = false;
    int count = 0;
    float speed = 0.f;
    std::string label;
    Vec2 v2{0.f};
    Vec3 v3{0.f};
    Vec4 v4{0.f};
    Quat turn{1, 0, 0, 0}, spin{1, 0, 0, 0};
    Color tint, shade;
    CtSize size = CtSize::Small, sizeByNumber = CtSize::Small;
    Ref<GameObject> self, beacon, nothing;
    Ref<Transform> hand;
    Ref<CtTarget> target;
    TemplateRef spawn;
    AssetName sound;
    std::vector<int> numbers;
    std::vector<Ref<CtTarget>> targets;
    std::vector<CtSize> sizes;
    int secretValue() const { return secret; }

private:
    // Private, yet listed in WY_COMPONENT like the others: content must be able to set it without
    // a public member. The getter above exists only so that the test can read the result, 42.
    int secret = 0;
    WY_COMPONENT(CtAll, 5, flag, count, speed, label, v2, v3, v4, turn, spin, tint, shade, size, sizeByNumber,
                 self, beacon, nothing, hand, target, spawn, sound, numbers, targets, sizes, secret)
};

// A component with a field called "type", which the "component" key makes authorable.
class CtKind : public Component {
public:
    CtSize type = CtSize::Small;
    WY_COMPONENT(CtKind, 0, type)
};

// Hooks have no way to reach the running test, so they write to this one list. It lives as long as
// the process, which is why SetUp empties it and a test that loads twice empties it in between.
std::vector<std::string>& Calls() {
    static std::vector<std::string> calls;
    return calls;
}

// Records its hooks, and whether its reference was already set when it woke.
class CtHooks : public Component {
public:
    Ref<GameObject> peer;
    void Awake() override {
        // The peer is added only when the reference already points at something, so "Awake A" in
        // place of "Awake A peer=B" would show that hooks ran before references were set.
        Calls().push_back("Awake " + gameObject()->name + (peer ? " peer=" + peer->name : ""));
    }
    void OnEnable() override { Calls().push_back("OnEnable " + gameObject()->name); }
    WY_COMPONENT(CtHooks, 0, peer)
};

const fs::path kFixtures = fs::path(WY_SOURCE_DIR) / "tests/fixtures/content";

// Reads a field by its registered name, as saved content would show it. An unknown name gives a
// text instead of null, because null is the proper result for an empty reference and a misspelt
// field name would otherwise pass that check.
json FieldOf(const Component& c, const char* field) {
    const FieldInfo* f = TypeRegistry::Of(c)->FindField(field);
    return f ? f->Get(c) : json("no such field");
}

// Compares each axis with a small tolerance, since positions that went through rotations and
// parent transforms carry float rounding.
void ExpectNear(const Vec3& a, const Vec3& b) {
    EXPECT_NEAR(a.x, b.x, 1e-4f);
    EXPECT_NEAR(a.y, b.y, 1e-4f);
    EXPECT_NEAR(a.z, b.z, 1e-4f);
}

// A content root of its own for each test, removed afterwards.
class ContentTest : public ::testing::Test {
protected:
    void SetUp() override {
        Calls().clear();
        // The process id and the test name together keep test processes running side by side out
        // of each other's files. Ids are reused by the system, so leftovers under the same name
        // are removed before the directory is made.
        temp_ = fs::temp_directory_path() / ("wy-content-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(temp_);
        fs::create_directories(temp_);
        // The root is static and TearDown does not reset it, so this line also undoes the
        // temporary root that the test before may have selected.
        Assets::SetRoot(kFixtures / "yard");
    }
    void TearDown() override { fs::remove_all(temp_); }

    // Writes the given files, keyed by path inside the root, and returns the new root without
    // selecting it. Callers pass it to CheckContent, to Assets::SetRoot, or to both.
    fs::path Root(const std::string& name, const std::map<std::string, std::string>& files) {
        fs::path root = temp_ / name;
        for (auto& [path, text] : files) {
            fs::create_directories((root / path).parent_path());
            // The stream is a temporary that closes at the end of the statement, so the text is on
            // disk before anything tries to load it.
            std::ofstream(root / path) << text;
        }
        // With an empty map the loop makes no directory, and this still gives the caller a root
        // that exists.
        fs::create_directories(root);
        return root;
    }

    fs::path temp_;
};

TEST_F(ContentTest, SceneFileBuildsEveryFieldKindAndReference) {
    Scene scene;
    std::vector<ContentError> errors;
    // The message is evaluated only when the assertion fails, by which time LoadScene has filled
    // the list, so the first content error appears in the test output.
    ASSERT_TRUE(Assets::LoadScene(scene, "scene", &errors)) << (errors.empty() ? "" : errors[0].ToString());

    GameObject* robot = scene.Find("/Robot");
    ASSERT_NE(robot, nullptr);
    EXPECT_EQ(robot->tag, "Player");
    ExpectNear(robot->transform()->localPosition(), {1, 2, 3});
    ExpectNear(robot->transform()->localScale(), {2, 2, 2});
    // Rotations are compared by the angle between them, because a quaternion and its negation
    // stand for the same rotation and a comparison by component could fail on an equal one.
    EXPECT_NEAR(math::Angle(robot->transform()->localRotation(), math::Euler({0, 90, 0})), 0.f, 0.1f);
    GameObject* hand = scene.Find("/Robot/Arm/Hand");
    ASSERT_NE(hand, nullptr);
    EXPECT_FALSE(hand->activeSelf());

    auto* all = robot->GetComponent<CtAll>();
    ASSERT_NE(all, nullptr);
    EXPECT_EQ(all->executionOrder(), 5);
    EXPECT_TRUE(all->flag);
    EXPECT_EQ(all->count, 7);
    EXPECT_FLOAT_EQ(all->speed, 2.5f);
    EXPECT_EQ(all->label, "bolt");
    EXPECT_EQ(all->v2, Vec2(1, 2));
    EXPECT_EQ(all->v3, Vec3(1, 2, 3));
    EXPECT_EQ(all->v4, Vec4(1, 2, 3, 4));
    EXPECT_NEAR(math::Angle(all->turn, math::Euler({0, 90, 0})), 0.f, 0.1f);
    EXPECT_FLOAT_EQ(all->spin.z, 1.f);  // [x, y, z, w]
    EXPECT_FLOAT_EQ(all->spin.w, 0.f);
    EXPECT_FLOAT_EQ(all->tint.r, 1.f);
    // 128 / 255 is about 0.50196, so the tight tolerance tells an alpha scaled from a byte from a
    // plain 0.5.
    EXPECT_NEAR(all->tint.a, 128.f / 255.f, 1e-6f);
    EXPECT_EQ(all->shade, (Color{0.f, 0.5f, 1.f, 1.f}));
    EXPECT_EQ(all->size, CtSize::Large);
    EXPECT_EQ(all->sizeByNumber, CtSize::Huge);
    EXPECT_EQ(all->sound.name, "sfx/beep.wav");
    EXPECT_EQ(all->numbers, (std::vector<int>{1, 2, 3}));
    EXPECT_EQ(all->sizes, (std::vector<CtSize>{CtSize::Small, CtSize::Huge}));
    EXPECT_EQ(all->secretValue(), 42);

    // Relative from the robot's root, absolute from the scene, and a component found by the field's type.
    EXPECT_EQ(all->self.get(), robot);
    EXPECT_EQ(all->hand.get(), hand->transform());
    EXPECT_EQ(all->target.get(), hand->GetComponent<CtTarget>());
    EXPECT_EQ(all->beacon.get(), scene.Find("/Beacon"));
    EXPECT_FALSE(all->nothing);
    // The second entry is empty but still counted: a list of references keeps its length and
    // order, so the index of a later entry does not shift.
    ASSERT_EQ(all->targets.size(), 2u);
    EXPECT_EQ(all->targets[0].get(), hand->GetComponent<CtTarget>());
    EXPECT_FALSE(all->targets[1]);
    // A reference is written back as the absolute path of its object, even though this field holds
    // the Transform and not the object. An empty one is written as null.
    EXPECT_EQ(FieldOf(*all, "hand"), "/Robot/Arm/Hand");
    EXPECT_EQ(FieldOf(*all, "nothing"), nullptr);

    ASSERT_EQ(all->spawn.path(), "items/brick");
    auto brick = all->spawn.Get();
    ASSERT_NE(brick, nullptr);
    EXPECT_EQ(brick->root().Name(), "Brick");
    EXPECT_EQ(all->spawn.Get(), brick);
    EXPECT_EQ(Assets::Load("items/brick"), brick);  // one parse, shared
}

TEST_F(ContentTest, InstanceOverridesChangeOnlyThatInstance) {
    Scene scene;
    auto street = Assets::Load("street");
    ASSERT_NE(street, nullptr);
    // The pose given here applies to the root of the instance. The local position of HouseA,
    // checked further down, must come out as authored in spite of the half turn above it.
    GameObject* root = scene.Instantiate(*street, Vec3(0, 0, 7), math::Euler({0, 180, 0}));
    ASSERT_NE(root, nullptr);
    ExpectNear(root->transform()->position(), {0, 0, 7});

    GameObject* a = scene.Find("/Street/HouseA");
    GameObject* b = scene.Find("/Street/HouseB");
    ASSERT_TRUE(a && b);
    ExpectNear(a->transform()->localPosition(), {10, 0, 0});
    EXPECT_FALSE(b->activeSelf());
    // Both houses carry the same component but end with 1 and 9 hits, so an override must be
    // applied to one copy and not written into the template they share.
    EXPECT_EQ(a->GetComponent<CtTarget>()->hits, 1);
    EXPECT_EQ(b->GetComponent<CtTarget>()->hits, 9);

    auto* doorA = scene.Find("/Street/HouseA/Door")->GetComponent<CtAll>();
    auto* doorB = scene.Find("/Street/HouseB/Door")->GetComponent<CtAll>();
    EXPECT_EQ(doorA->count, 1);
    EXPECT_EQ(doorB->count, 5);
    EXPECT_EQ(doorB->label, "door");  // what the override does not name stays as authored
    // The house's own reference is relative to the house; the override's to the street that wrote it.
    EXPECT_EQ(doorA->hand.get(), a->transform());
    EXPECT_EQ(doorB->hand.get(), doorA->transform());

    // A second instance from the cached template starts from the authored values again.
    GameObject* again = scene.Instantiate(*street);
    // The search starts at the new root, since the scene now holds two objects called "Street" and
    // an absolute path could lead to the first. Overrides that leaked into the cached template
    // would show here.
    EXPECT_EQ(again->transform()->Find("HouseA")->gameObject()->GetComponent<CtTarget>()->hits, 1);
}

TEST_F(ContentTest, GridGeneratorRepeatsItsChild) {
    Scene scene;
    auto wall = Assets::Load("wall");
    ASSERT_NE(wall, nullptr);
    GameObject* root = scene.Instantiate(*wall);
    std::vector<std::string> names;
    for (Transform* c : root->transform()->children()) names.push_back(c->gameObject()->name);
    // Copies are named with one index for each entry of the count, and the first index runs
    // fastest: Brick_0_0, Brick_1_0, Brick_2_0, then Brick_0_1. A grid along a single axis gets
    // one index, as in Post_0. Code that looks up generated parts by name depends on this.
    EXPECT_EQ(names, (std::vector<std::string>{"Brick_0_0", "Brick_1_0", "Brick_2_0", "Brick_0_1",
                                               "Brick_1_1", "Brick_2_1", "Post_0", "Post_1"}));
    Transform* brick = root->transform()->Find("Brick_2_1");
    ExpectNear(brick->localPosition(), {4, 1.5f, 0});
    EXPECT_EQ(brick->gameObject()->GetComponent<CtTarget>()->hits, 1);  // each cell is the brick template
    ExpectNear(root->transform()->Find("Post_1")->localPosition(), {1, 0, 5});
}

// A generated row of parts is listed by its parent, so the list never has to be written out by hand.
TEST_F(ContentTest, ChildrenOfListsEveryChildInOrder) {
    // The field holds references to CtTarget, so each child of "Parts" must have that component.
    // The grid in row.json makes P_0, P_1 and P_2 with it, while the child in bad.json, "Plain",
    // has none.
    auto root =
        Root("kids", {{"row.json", R"({"name": "Row", "components": [{"type": "CtAll",
        "targets": {"childrenOf": "Parts"}}], "children": [{"name": "Parts", "children": [{"generator": "grid",
        "count": [3], "child": {"name": "P", "components": [{"type": "CtTarget"}]}}]}]})"},
                      {"bad.json", R"({"components": [{"type": "CtAll", "targets": {"childrenOf": "Parts"}}],
        "children": [{"name": "Parts", "children": [{"name": "Plain"}]}]})"}});
    Assets::SetRoot(root);
    Scene scene;
    auto row = Assets::Load("row");
    ASSERT_NE(row, nullptr);
    GameObject* made = scene.Instantiate(*row);
    auto& targets = made->GetComponent<CtAll>()->targets;
    ASSERT_EQ(targets.size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(targets[size_t(i)]->gameObject()->name, "P_" + std::to_string(i));

    LogCapture log;
    // Loading bad.json must succeed, as the result is dereferenced at once. The missing component
    // is found only when the instance is built, and then it goes to the log.
    scene.Instantiate(*Assets::Load("bad"));
    auto errors = log.Errors();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_NE(errors[0].find("Plain"), std::string::npos) << errors[0];
    EXPECT_TRUE(CheckContent(root).empty());  // content alone only checks the parent exists
}

TEST_F(ContentTest, ComponentKeyNamesTheTypeWhenAFieldIsCalledType) {
    auto root = Root("kind", {{"item.json", R"({"components": [{"component": "CtKind", "type": "Huge"}]})"},
                              {"bad.json", R"({"components": [{"component": 7, "type": "Huge"}]})"}});
    Assets::SetRoot(root);
    Scene scene;
    // With "component" naming the type, the key "type" is free to mean the field, so "Huge" lands
    // in CtKind::type and is not looked up as a component name.
    GameObject* item = scene.Instantiate(*Assets::Load("item"));
    EXPECT_EQ(item->GetComponent<CtKind>()->type, CtSize::Huge);
    auto errors = CheckContent(root);
    // The check covers both files of the root, so a single error also shows that item.json passes.
    // The search from position 0 is a test for a prefix, which pins the error to the "component"
    // key.
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_EQ(errors[0].ToString().rfind("bad.json#/components/0/component:", 0), 0u) << errors[0].ToString();
}

// A scene played on its own (a demo scene) is checked against its own objects, not scene.json's.
TEST_F(ContentTest, AnotherScenesAbsoluteReferencesAreCheckedAgainstItself) {
    // "/Main" exists only in scene.json and "/Here" only in the demo scene. Exactly one error, in
    // bad.json, means each scene was searched for its own objects: a check against scene.json
    // would pass bad.json and refuse demo.json instead.
    auto root = Root("scenes", {{"scene.json", R"({"objects": [{"name": "Main"}]})"},
                                {"scenes/demo.json", R"({"objects": [{"name": "Here"}, {"name": "User",
                                    "components": [{"type": "CtHooks", "peer": {"ref": "/Here"}}]}]})"},
                                {"scenes/bad.json", R"({"objects": [{"name": "User",
                                    "components": [{"type": "CtHooks", "peer": {"ref": "/Main"}}]}]})"}});
    std::vector<std::string> lines;
    for (const ContentError& e : CheckContent(root)) lines.push_back(e.ToString());
    ASSERT_EQ(lines.size(), 1u) << ::testing::PrintToString(lines);
    EXPECT_TRUE(lines[0].starts_with("scenes/bad.json#/objects/0/components/0/peer")) << lines[0];
}

TEST_F(ContentTest, LoadAsyncParsesOnTheWorkerAndInstantiatesHere) {
    // Headless, the request is done when it is made, so fixed-step runs load on the same frame every time.
    ASSERT_TRUE(Application::isHeadless);
    EXPECT_TRUE(Assets::LoadAsync("robot")->isDone());
    Application::isHeadless = false;
    // The switch is global and a failing ASSERT returns from the test early, so a destructor puts
    // it back on every way out. A plain assignment at the end would be skipped, and later tests
    // would run with headless mode off.
    struct Restore {
        ~Restore() { Application::isHeadless = true; }
    } restore;
    auto request = Assets::LoadAsync("robot");
    auto missing = Assets::LoadAsync("no/such/file");
    // Bounds the wait: a request that does not finish makes the assertion after the loop fail
    // after about ten seconds, where a loop on isDone alone would hang the run.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!(request->isDone() && missing->isDone()) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    ASSERT_TRUE(request->isDone());
    ASSERT_NE(request->asset(), nullptr);
    EXPECT_TRUE(request->errors().empty());

    Scene scene;
    // The robot refers to this object by an absolute path, and references are looked up while the
    // instance is being built, so it has to exist before Instantiate is called.
    GameObject* beacon = scene.CreateObject("Beacon");
    GameObject* robot = scene.Instantiate(*request->asset(), Vec3(5, 0, 0), Quat(1, 0, 0, 0));
    ASSERT_NE(robot, nullptr);
    EXPECT_EQ(robot->GetComponent<CtAll>()->hand.get(), scene.Find("/Robot/Arm/Hand")->transform());
    EXPECT_EQ(robot->GetComponent<CtAll>()->beacon.get(), beacon);
    ExpectNear(robot->transform()->position(), {5, 0, 0});

    // A file that is not there still completes its request. The caller learns of it from the null
    // asset and the one error, so being done does not by itself mean there is something to
    // instantiate.
    ASSERT_TRUE(missing->isDone());
    EXPECT_EQ(missing->asset(), nullptr);
    ASSERT_EQ(missing->errors().size(), 1u);
    EXPECT_NE(missing->errors()[0].message.find("does not exist"), std::string::npos);
}

TEST_F(ContentTest, WholeTreeAwakesBeforeAnyOnEnable) {
    Scene scene;
    scene.Instantiate(*Assets::Load("hooks"));
    // References are set before the first Awake, and every Awake runs before any OnEnable.
    EXPECT_EQ(Calls(),
              (std::vector<std::string>{"Awake A peer=B", "Awake B peer=A", "OnEnable A", "OnEnable B"}));

    // The record still holds the four calls of the first load, which would come ahead of the new
    // ones in the next comparison.
    Calls().clear();
    ASSERT_TRUE(Assets::LoadScene(scene, "hookscene"));
    EXPECT_EQ(Calls(), (std::vector<std::string>{"Awake First", "Awake Inner", "Awake Second",
                                                 "OnEnable First", "OnEnable Inner", "OnEnable Second"}));
}

TEST_F(ContentTest, ReferenceMissingAtInstantiationIsLoggedAndLeftEmpty) {
    fs::path root = Root("late", {{"lamp.json", R"({"components": [
        {"type": "CtAll", "beacon": {"ref": "/Pole"}, "count": 3}]})"}});
    Assets::SetRoot(root);
    auto lamp = Assets::Load("lamp");
    ASSERT_NE(lamp, nullptr);  // absolute references are only known in a scene

    Scene scene;
    LogCapture log;
    GameObject* object = scene.Instantiate(*lamp);
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->name, "lamp");  // a root with no name takes the file's
    auto* all = object->GetComponent<CtAll>();
    // A reference that finds nothing costs only that field: the object is built, its other fields
    // are set, and the log names the file and the pointer.
    EXPECT_FALSE(all->beacon);
    EXPECT_EQ(all->count, 3);
    EXPECT_TRUE(log.Contains("lamp.json#/components/0/beacon: "));
    EXPECT_TRUE(log.Contains("/Pole"));

    scene.CreateObject("Pole");
    // The same template is used again without a reload, so the lookup has to be made for each
    // instance. A failed lookup kept in the template would leave this lamp empty as well.
    GameObject* second = scene.Instantiate(*lamp);
    EXPECT_EQ(second->GetComponent<CtAll>()->beacon.get(), scene.Find("/Pole"));
}

struct ErrorCase {
    // A label for the failure message, and also a switch: the cases with symbolic links and the
    // pipe are recognised by this exact text in the loop below, which then makes the special file.
    // Renaming such a case means changing the comparison too.
    std::string what;
    std::map<std::string, std::string> files;
    // Must be the whole location, since the loop adds ": " before comparing. A pointer to the
    // parent of the faulty value does not match.
    const char* where;  // "file#pointer"
    const char* word;   // in the message
};

TEST_F(ContentTest, EveryContentErrorNamesFilePointerAndProblem) {
    const std::string house =
        R"({"name": "House", "children": [{"name": "Door", "components": [{"type": "CtTarget"}]}]})";
    // Lies beside the case roots, so "../outside" and the link lead to a real, valid file. The
    // error then comes from leaving the root and not from a missing file.
    std::ofstream(temp_ / "outside.json") << R"({"name": "Outside"})";
    // Each entry has one mistake to look for, at the place where an author would go to mend it.
    // Two expected texts need working out: in {"name": "A",} the closing brace after the comma is
    // the 14th byte, and "Door/Knob" appears in a pointer as "Door~1Knob", because JSON Pointer
    // writes a slash inside a key as ~1.
    const std::vector<ErrorCase> cases = {
        {"unknown type",
         {{"a.json", R"({"components": [{"type": "CtNope"}]})"}},
         "a.json#/components/0/type",
         "CtNope"},
        {"unknown field",
         {{"a.json", R"({"components": [{"type": "CtTarget", "hitz": 1}]})"}},
         "a.json#/components/0/hitz",
         "hitz"},
        {"wrong value kind",
         {{"levels/l2.json", R"({"components": [{"type": "CtAll", "count": "many"}]})"}},
         "levels/l2.json#/components/0/count",
         "\"many\""},
        {"wrong kind in a list",
         {{"a.json", R"({"components": [{"type": "CtAll", "numbers": [1, "two"]}]})"}},
         "a.json#/components/0/numbers/1",
         "numbers"},
        {"unknown enum name",
         {{"a.json", R"({"components": [{"type": "CtAll", "size": "Hueg"}]})"}},
         "a.json#/components/0/size",
         "Hueg"},
        {"relative reference to nothing",
         {{"a.json",
           R"({"components": [{"type": "CtAll", "hand": {"ref": "Arm/Nope"}}], "children": [{"name": "Arm"}]})"}},
         "a.json#/components/0/hand",
         "Arm/Nope"},
        {"reference to an object without the component",
         {{"a.json", R"({"components": [{"type": "CtAll", "target": {"ref": ""}}]})"}},
         "a.json#/components/0/target",
         "CtTarget"},
        {"absolute reference to nothing",
         {{"scene.json", R"({"objects": [{"name": "Yard"}]})"},
          {"a.json", R"({"components": [{"type": "CtAll", "beacon": {"ref": "/Yard/Nope"}}]})"}},
         "a.json#/components/0/beacon",
         "/Yard/Nope"},
        {"missing template",
         {{"a.json", R"({"children": [{"template": "nope"}]})"}},
         "a.json#/children/0/template",
         "does not exist"},
        {"missing template in a field",
         {{"a.json", R"({"components": [{"type": "CtAll", "spawn": {"template": "items/none"}}]})"}},
         "a.json#/components/0/spawn",
         "items/none"},
        {"path with ..",
         {{"a.json", R"({"children": [{"template": "../outside"}]})"}},
         "a.json#/children/0/template",
         ".."},
        {"absolute path",
         {{"a.json", R"({"children": [{"template": "/etc/hosts"}]})"}},
         "a.json#/children/0/template",
         "absolute"},
        {"symlink out of the root",
         {{"a.json", R"({"children": [{"template": "link"}]})"}},
         "a.json#/children/0/template",
         "outside"},
        {"invalid JSON", {{"a.json", R"({"name": "A",})"}}, "a.json#", "byte 14"},
        {"template including itself",
         {{"a.json", R"({"children": [{"template": "a"}]})"}},
         "a.json#/children/0/template",
         "itself"},
        {"templates including each other",
         {{"a.json", R"({"children": [{"template": "b"}]})"},
          {"b.json", R"({"children": [{"template": "a"}]})"}},
         "b.json#/children/0/template",
         "itself"},
        {"override of a missing field",
         {{"house.json", house},
          {"a.json", R"({"children": [{"template": "house", "set": {"Door": {"CtTarget": {"nope": 1}}}}]})"}},
         "a.json#/children/0/set/Door/CtTarget/nope",
         "nope"},
        {"override of a missing component",
         {{"house.json", house},
          {"a.json", R"({"children": [{"template": "house", "set": {"Door": {"CtHooks": {}}}}]})"}},
         "a.json#/children/0/set/Door/CtHooks",
         "no component"},
        {"override of a missing object",
         {{"house.json", house},
          {"a.json", R"({"children": [{"template": "house", "set": {"Door/Knob": {"CtTarget": {}}}}]})"}},
         "a.json#/children/0/set/Door~1Knob",
         "Door/Knob"},
        {"unknown node key", {{"a.json", R"({"childs": []})"}}, "a.json#/childs", "childs"},
        {"unknown generator",
         {{"a.json", R"({"children": [{"generator": "nope"}]})"}},
         "a.json#/children/0/generator",
         "nope"},
        {"bad generator parameter",
         {{"a.json", R"({"children": [{"generator": "grid", "count": [2, "x"], "child": {}}]})"}},
         "a.json#/children/0/count",
         "count"},
        {"error inside a generated node",
         {{"a.json",
           R"({"children": [{"generator": "grid", "count": [3], "child": {"components": [{"type": "CtNope"}]}}]})"}},
         "a.json#/children/0/child/components/0/type",
         "CtNope"},
        // Hostile files: each is refused with a line, none crashes, hangs or swamps the loader.
        {"object name holding a slash",
         {{"a.json", R"({"children": [{"name": "Points/x"}]})"}},
         "a.json#/children/0/name",
         "holds \"/\""},
        {"object name that is a path step",
         {{"a.json", R"({"children": [{"template": "b", "name": ".."}]})"}, {"b.json", "{}"}},
         "a.json#/children/0/name",
         "path step"},
        {"nesting beyond the limit",
         {{"a.json", R"({"components": [{"type": "CtAll", "numbers": )" + std::string(200, '[') +
                         std::string(200, ']') + "}]}"}},
         "a.json#",
         "nests deeper than 64"},
        {"file beyond the size limit",
         {{"a.json", R"({"tag": ")" + std::string(content::kMaxFileBytes, 'x') + "\"}"}},
         "a.json#",
         "larger than"},
        {"number beyond a double",
         {{"a.json", R"({"components": [{"type": "CtAll", "speed": 1e400}]})"}},
         "a.json#",
         "number overflow"},
        {"number beyond a float",
         {{"a.json", R"({"components": [{"type": "CtAll", "speed": 1e39}]})"}},
         "a.json#/components/0/speed",
         "float"},
        {"vector element beyond a float",
         {{"a.json", R"({"components": [{"type": "CtAll", "v3": [0, -1e39, 0]}]})"}},
         "a.json#/components/0/v3",
         "float"},
        {"position beyond the world",
         {{"a.json", R"({"transform": {"position": [0, 1e7, 0]}})"}},
         "a.json#/transform/position",
         "beyond"},
        {"scale beyond the world",
         {{"a.json", R"({"transform": {"scale": 1e30}})"}},
         "a.json#/transform/scale",
         "beyond"},
        {"templates placed too deep",
         [] {
             std::map<std::string, std::string> chain;
             // Each file places the next one. Counting t0 as the first level, t31 is the 32nd, so
             // its child t32 is the first to go beyond the limit and the error belongs to
             // t31.json.
             for (int i = 0; i < 40; ++i)
                 chain["t" + std::to_string(i) + ".json"] =
                     R"({"children": [{"template": "t)" + std::to_string(i + 1) + R"("}]})";
             // Ends the chain with an empty node, so that depth is the only problem and no
             // template is missing.
             chain["t40.json"] = "{}";
             return chain;
         }(),
         "t31.json#/children/0/template", "more than 32 deep"},
        {"instances building too many objects",
         {{"b.json", R"({"children": [{"generator": "grid", "count": [4000], "child": {}}]})"},
          {"a.json", R"({"children": [)" +
                         [] {
                             std::string list;
                             // Each b.json makes 4000 cells, which its own limit of 4096 allows.
                             // Thirteen of them make 52000, so only a count kept across the
                             // instances can catch this.
                             for (int i = 0; i < 13; ++i)
                                 list += std::string(i ? ", " : "") + R"({"template": "b"})";
                             return list;
                         }() +
                         "]}"}},
         "a.json#",
         "more than 20000"},
        {"generators inside generators making too many objects",
         {{"a.json", R"({"children": [{"generator": "grid", "count": [64], "child": {"children": [
             {"generator": "grid", "count": [64], "child": {"children": [
                 {"generator": "grid", "count": [64], "child": {}}]}}]}}]})"}},
         "a.json#/children/0/child/children/0/child/children/0/child",
         "more than 20000"},
        {"generated cells beyond the limit",
         {{"a.json", R"({"children": [{"generator": "grid", "count": [100, 100], "child": {}}]})"}},
         "a.json#/children/0/count",
         "more than 4096"},
        {"generated copies beyond the limit",
         {{"a.json", R"({"children": [{"generator": "grid", "count": [4000], "child": {"tag": )" +
                         [] {
                             std::string list = "[0";
                             // With the leading 0 this gives 601 values in each copy. The 4000
                             // cells are within the limit of 4096, but together they would hold
                             // about 2.4 million values, so the generator is refused at its count
                             // for the amount of data it would make.
                             for (int i = 0; i < 600; ++i) list += ", 0";
                             return list + "]";
                         }() +
                         "}}]}"}},
         "a.json#/children/0/count",
         "values"},
        {"audio file leaving the root", {{"a.json", "{}"}}, "audio/hit.wav#", "outside the content root"},
        {"template that is a pipe",
         {{"a.json", R"({"children": [{"template": "pipe"}]})"}},
         "a.json#/children/0/template",
         "not a regular file"},
    };
    // The link in the audio case needs a target that exists, so that the error is about where the
    // file lies. Four bytes are enough for that.
    std::ofstream(temp_ / "outside.wav") << "RIFF";
    for (size_t i = 0; i < cases.size(); ++i) {
        const ErrorCase& c = cases[i];
        if (c.what == "template that is a pipe" && !wy::host::kHasSpecialFiles) continue;  // no pipes here
        // A directory for each case keeps the files of one from turning up in the check of
        // another, which looks at everything under the root.
        fs::path root = Root("case" + std::to_string(i), c.files);
        if (c.what == "symlink out of the root")
            fs::create_symlink(temp_ / "outside.json", root / "link.json");
        // Opening a pipe for reading waits until someone writes to it, and nobody does here. The
        // kind of file has to be tested before it is opened, and a loader that stopped doing so
        // would hang this test instead of failing it.
        if (c.what == "template that is a pipe") {
            ASSERT_EQ(::mkfifo((root / "pipe.json").c_str(), 0600), 0);
        }
        if (c.what == "audio file leaving the root") {
            fs::create_directories(root / "audio");
            fs::create_symlink(temp_ / "outside.wav", root / "audio" / "hit.wav");
        }
        std::vector<ContentError> errors = CheckContent(root);
        bool found = false;
        for (const ContentError& e : errors) {
            std::string text = e.ToString();
            // One matching error is enough, as a case may give several: in the chain of templates,
            // files further along can be too deep when checked as a start of their own.
            found = found ||
                    (text.starts_with(std::string(c.where) + ": ") && text.find(c.word) != std::string::npos);
        }
        // Lists what was reported, so a case that fails because of a changed wording or pointer
        // can be corrected from the output alone.
        std::string listed;
        for (const ContentError& e : errors) listed += "\n  " + e.ToString();
        EXPECT_TRUE(found) << c.what << ": wanted " << c.where << " with \"" << c.word << "\", got" << listed;
    }
}

// The check and the game follow paths the same way: a reference the check passes is one the game finds,
// and one it refuses the game refuses too.
TEST_F(ContentTest, TheCheckAndTheGameAgreeOnEveryReference) {
    // Empty steps, "." and a trailing slash are passed over. ".." goes up to a parent object: from
    // Gate that is Yard, but a top-level object has none, so "/Yard/../Yard" fails. The first Twin
    // has no Gate, so the search must go on to the second object of that name. A plain "Gate"
    // starts at User, which has no children.
    const std::vector<std::pair<std::string, bool>> refs = {
        {"/Yard/Gate", true},         {"/./Yard/Gate", true},   {"/Yard//Gate/", true},
        {"/Yard/Gate/../Gate", true}, {"/Yard/../Yard", false}, {"/Yard/Nope", false},
        {"/Twin/Gate", true},         {"/..", false},           {"Gate", false},
    };
    for (size_t i = 0; i < refs.size(); ++i) {
        const auto& [ref, resolves] = refs[i];
        fs::path root = Root("ref" + std::to_string(i),
                             {{"scene.json", R"({"objects": [{"name": "Yard", "children": [{"name": "Gate"}]},
                                 {"name": "Twin"}, {"name": "Twin", "children": [{"name": "Gate"}]},
                                 {"name": "User", "components": [{"type": "CtAll", "beacon": {"ref": ")" +
                                                 ref + R"("}}]}]})"}});
        bool checked = CheckContent(root).empty();
        Assets::SetRoot(root);
        Scene scene;
        std::vector<ContentError> errors;
        // Loading a scene reports failure for a reference that finds nothing, unlike instantiating
        // a template, which logs it and carries on. That makes the result comparable with the
        // check.
        bool built = Assets::LoadScene(scene, "scene", &errors);
        EXPECT_EQ(checked, resolves) << ref;
        EXPECT_EQ(built, resolves) << ref;
    }
}

TEST_F(ContentTest, LoadCollectsEveryErrorOfAFileOnce) {
    fs::path root = Root("many", {{"a.json", R"({
        "transform": {"position": [1, 2]},
        "components": [{"type": "CtNope"}, {"type": "CtTarget", "hits": 1.5}],
        "children": [{"generator": "grid", "count": [4], "child": {"components": [{"type": "CtTarget", "hitz": 0}]}}]
    })"}});
    Assets::SetRoot(root);
    std::vector<ContentError> errors;
    // Four separate mistakes are in this file: a position with two numbers, an unknown type, a
    // fraction for an int, and an unknown field in the generated child. Loading must go on past
    // the first, so that an author sees them all in one run.
    EXPECT_EQ(Assets::Load("a", &errors), nullptr);
    std::vector<std::string> where;
    for (auto& e : errors) where.push_back(e.file + "#" + e.pointer);
    // The order in which errors are collected is not part of what is tested, so both sides are
    // compared in sorted order.
    std::sort(where.begin(), where.end());
    // Four generated cells share one mistake: it is listed once.
    EXPECT_EQ(where, (std::vector<std::string>{"a.json#/children/0/child/components/0/hitz",
                                               "a.json#/components/0/type", "a.json#/components/1/hits",
                                               "a.json#/transform/position"}));

    // Nothing was cached: a fixed file loads.
    std::ofstream(root / "a.json") << R"({"components": [{"type": "CtTarget", "hits": 2}]})";
    EXPECT_NE(Assets::Load("a"), nullptr);
}

TEST_F(ContentTest, TopLevelPathsOutsideTheRootAreRefused) {
    fs::path root = Root("paths", {{"in.json", "{}"}});
    // The target exists, so "../out" and "link" are refused for leading out of the root. Only
    // "missing" fails because there is no file.
    std::ofstream(temp_ / "out.json") << "{}";
    fs::create_symlink(temp_ / "out.json", root / "link.json");
    Assets::SetRoot(root);
    for (const char* path : {"../out", "/etc/hosts", "link", "missing"}) {
        std::vector<ContentError> errors;
        EXPECT_EQ(Assets::Load(path, &errors), nullptr) << path;
        EXPECT_EQ(errors.size(), 1u) << path;
    }
    // The extension may be written or left off: other tests load "lamp" and "a" without it. This
    // also shows that the refusals above do not come from a root that cannot be read.
    EXPECT_NE(Assets::Load("in.json"), nullptr);
}

TEST_F(ContentTest, CheckContentListsEveryBadFileAndSkipsSettingsAndData) {
    std::vector<std::string> lines;
    for (const ContentError& e : CheckContent(kFixtures / "check")) lines.push_back(e.ToString());
    // Stops the test before the fixed indices below could read past the end. The exact count
    // matters as well, since an error from a settings or data file would raise it.
    ASSERT_EQ(lines.size(), 3u) << ::testing::PrintToString(lines);
    // Sorting makes the indices stable: "items" comes before "levels", and within the level file
    // "beacon" comes before "count".
    std::sort(lines.begin(), lines.end());
    EXPECT_TRUE(lines[0].starts_with("items/broken.json#: invalid JSON at byte")) << lines[0];
    EXPECT_TRUE(lines[1].starts_with("levels/level_2.json#/children/0/components/0/beacon: ")) << lines[1];
    EXPECT_NE(lines[1].find("/Yard/Tower"), std::string::npos);
    EXPECT_TRUE(lines[2].starts_with("levels/level_2.json#/children/0/components/0/count: ")) << lines[2];

    // The tree the other tests build from is clean, references and overrides included.
    for (const ContentError& e : CheckContent(kFixtures / "yard")) ADD_FAILURE() << e.ToString();
}

}  // namespace
