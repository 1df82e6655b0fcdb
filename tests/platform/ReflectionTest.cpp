/*
 * Checks that component types declared with WY_COMPONENT can be looked up by name, described field
 * by field, and read and written as JSON. The small Rt types below reach TypeRegistry through that
 * macro, and the tests then work on them through TypeInfo and its fields instead of through their
 * members. The scene fixture builds a Root with a Kid so that references have something to resolve
 * against, and Set and Get carry values into and out of one live probe. The last tests run the
 * registration audit, first on two types that are wrong on purpose and then on the other
 * registered types.
 */
#include <algorithm>
#include <cstdio>

#include <gtest/gtest.h>

#include "platform/content/Content.h"
#include "platform/content/ReflectionAudit.h"
#include "platform/scene/Scene.h"

using nlohmann::json;
using namespace wy;

namespace {

enum class RtMood { Calm, Angry };
WY_ENUM(RtMood, Calm, Angry)

// A field type the engine does not know: "lo:hi".
struct RtRange {
    float lo = 0.f, hi = 0.f;
};

}  // namespace

// Kind, Read and Write are what a field type supplies to be usable in WY_COMPONENT. The
// specialisation stands before RtProbe because C++ wants it declared before the first use that
// would instantiate the template.
template <>
struct wy::FieldTraits<RtRange> {
    static std::string Kind() { return "Range"; }
    static bool Read(const json& j, RtRange& out, const ResolveContext&, FieldError& error) {
        // Parsing goes into locals, and out is assigned only when both numbers were read, so a
        // refused value leaves the field as it was. "1:4" makes sscanf return 2; "wide" makes it
        // return 0. The is_string test comes first because get<std::string>() throws on other JSON
        // types.
        float lo = 0, hi = 0;
        if (!j.is_string() || std::sscanf(j.get<std::string>().c_str(), "%f:%f", &lo, &hi) != 2)
            return content::Fail(error, "wants \"lo:hi\", got " + content::Describe(j));
        out = {lo, hi};
        return true;
    }
    static json Write(const RtRange& r) {
        // The int casts keep std::to_string from printing 1.000000, so "1:4" comes back as the
        // same text.
        return std::to_string(int(r.lo)) + ":" + std::to_string(int(r.hi));
    }
};

namespace {

class RtBase : public Component {
public:
    int base = 0;
    WY_COMPONENT(RtBase, -10, base)
};

// Naming RtBase here is what lets a Ref<RtBase> field take an RtDerived. The inherited base field
// is listed again beside extra, and the order 3 replaces the -10 of RtBase.
class RtDerived : public RtBase {
    WY_COMPONENT_BASE(RtBase)

public:
    int extra = 0;
    WY_COMPONENT(RtDerived, 3, base, extra)
};

class RtProbe : public Component {
public:
    int hp = 0;
    float speed = 0.f;
    RtMood mood = RtMood::Calm;
    Vec3 at{0.f};
    Quat facing{1, 0, 0, 0};
    Color tint;
    Ref<GameObject> buddy;
    Ref<Transform> anchor;
    Ref<RtBase> base;
    std::vector<int> list;
    TemplateRef prefab;
    AssetName icon;
    RtRange range;
    // Not listed in WY_COMPONENT, so it is no field; it only counts OnDisable calls for the test
    // of enabled.
    int disables = 0;
    void OnDisable() override { ++disables; }
    WY_COMPONENT(RtProbe, 0, hp, speed, mood, at, facing, tint, buddy, anchor, base, list, prefab, icon,
                 range)
};

// Forty-one fields, f0 to f40, to show that the macro copes with a long list.
class RtWide : public Component {
    int f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17, f18, f19, f20, f21,
        f22, f23, f24, f25, f26, f27, f28, f29, f30, f31, f32, f33, f34, f35, f36, f37, f38, f39, f40;
    WY_COMPONENT(RtWide, 0, f0, f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12, f13, f14, f15, f16, f17,
                 f18, f19, f20, f21, f22, f23, f24, f25, f26, f27, f28, f29, f30, f31, f32, f33, f34, f35,
                 f36, f37, f38, f39, f40)
};

// The other extreme: no listed fields at all, which still leaves the type with enabled.
class RtEmpty : public Component {
    WY_COMPONENT(RtEmpty, 0)
};

// Keeps the order of fields(), so the comparisons below pin the order as well as the names.
std::vector<std::string> FieldNames(const TypeInfo& info) {
    std::vector<std::string> names;
    for (const FieldInfo& f : info.fields()) names.push_back(f.name());
    return names;
}

TEST(ReflectionTest, RegistryDescribesEachTypeByNameAndDynamicType) {
    const TypeInfo* probe = TypeRegistry::Find("RtProbe");
    ASSERT_NE(probe, nullptr);
    EXPECT_EQ(probe->type(), std::type_index(typeid(RtProbe)));
    EXPECT_EQ(FieldNames(*probe),
              (std::vector<std::string>{"hp", "speed", "mood", "at", "facing", "tint", "buddy", "anchor",
                                        "base", "list", "prefab", "icon", "range", "enabled"}));
    // The component is made without a GameObject and held as a plain Component, so Of has to find
    // the type from the object's dynamic type.
    std::unique_ptr<Component> made = probe->Create();
    ASSERT_NE(dynamic_cast<RtProbe*>(made.get()), nullptr);
    EXPECT_EQ(TypeRegistry::Of(*made), probe);
    EXPECT_EQ(TypeRegistry::Find("Nope"), nullptr);

    const TypeInfo* derived = TypeRegistry::Find("RtDerived");
    ASSERT_NE(derived, nullptr);
    EXPECT_EQ(derived->executionOrder(), 3);
    EXPECT_EQ(TypeRegistry::Find("RtBase")->executionOrder(), -10);
    EXPECT_EQ(ExecutionOrderOf<RtBase>(), -10);
    EXPECT_EQ(FieldNames(*derived), (std::vector<std::string>{"base", "extra", "enabled"}));
    EXPECT_EQ(FieldNames(*TypeRegistry::Find("RtEmpty")), (std::vector<std::string>{"enabled"}));

    std::vector<std::string> wide = FieldNames(*TypeRegistry::Find("RtWide"));
    // The 41 listed fields plus enabled. Indices start at 0, so wide[40] is the last listed one
    // and enabled follows it.
    ASSERT_EQ(wide.size(), 42u);
    EXPECT_EQ(wide[40], "f40");

    auto all = TypeRegistry::All();
    EXPECT_TRUE(
        std::is_sorted(all.begin(), all.end(), [](auto* a, auto* b) { return a->name() < b->name(); }));
    EXPECT_NE(std::find(all.begin(), all.end(), probe), all.end());
}

TEST(ReflectionTest, KindsNameTheFieldTypes) {
    const TypeInfo& probe = *TypeRegistry::Find("RtProbe");
    // An enum field reports its own type name, Ref and vector kinds include their element type,
    // and Range comes from the FieldTraits above.
    const std::vector<std::pair<const char*, const char*>> kinds = {
        {"hp", "int"},
        {"speed", "float"},
        {"mood", "RtMood"},
        {"at", "Vec3"},
        {"facing", "Quat"},
        {"tint", "Color"},
        {"buddy", "Ref<GameObject>"},
        {"anchor", "Ref<Transform>"},
        {"base", "Ref<RtBase>"},
        {"list", "vector<int>"},
        {"prefab", "TemplateRef"},
        {"icon", "AssetName"},
        {"range", "Range"},
        {"enabled", "bool"},
    };
    for (auto& [field, kind] : kinds) EXPECT_EQ(probe.FindField(field)->kind(), kind) << field;
}

// Acceptance runs one way: a derived type fits where its base is wanted, but not the reverse.
TEST(ReflectionTest, ComponentReferencesAcceptDerivedTypes) {
    const TypeInfo& base = *TypeRegistry::Find("RtBase");
    const TypeInfo& derived = *TypeRegistry::Find("RtDerived");
    EXPECT_TRUE(content::Accepts<RtBase>(derived));
    EXPECT_TRUE(content::Accepts<RtBase>(base));
    EXPECT_FALSE(content::Accepts<RtDerived>(base));
    EXPECT_FALSE(content::Accepts<RtProbe>(derived));
}

class ReflectionSceneTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Template names such as "items/brick" are checked against this content root, so it must
        // be set before values are.
        Assets::SetRoot(std::filesystem::path(WY_SOURCE_DIR) / "tests/fixtures/content/yard");
        root = scene.CreateObject("Root");
        // Kid carries the only RtBase-compatible component. Root has none, and one of the refused
        // values below depends on that.
        kid = scene.CreateObject("Kid", root->transform());
        kid->AddComponent<RtDerived>();
        probe = root->AddComponent<RtProbe>();
        info = TypeRegistry::Of(*probe);
    }
    bool Set(const char* field, const json& value, std::string* error = nullptr) {
        // References resolve relative to the probe's own object: "Kid" is looked up from Root, and
        // "." is Root itself.
        return info->FindField(field)->Set(*probe, value, ResolveContext::For(*probe), error);
    }
    json Get(const char* field) { return info->FindField(field)->Get(*probe); }

    Scene scene;
    GameObject* root = nullptr;
    GameObject* kid = nullptr;
    RtProbe* probe = nullptr;
    const TypeInfo* info = nullptr;
};

TEST_F(ReflectionSceneTest, SetThenGetGivesTheValueBack) {
    struct Case {
        const char* field;
        json in;
        json out;
    };
    // The outcome differs from the input where a value has a preferred form: 3.0 becomes 3, an
    // enum number becomes its name, a colour gains alpha 1, and a quaternion is normalised, so [0,
    // 0, 0, 2] becomes [0, 0, 0, 1]. In these initialisers a list of pairs that start with a
    // string is a JSON object; other lists are arrays.
    const std::vector<Case> cases = {
        {"hp", 12, 12},
        {"hp", 3.0, 3},
        {"mood", "Angry", "Angry"},
        {"mood", 0, "Calm"},
        {"at", {1, 2, 3}, {1.0, 2.0, 3.0}},
        {"facing", {0, 0, 0, 2}, {0.0, 0.0, 0.0, 1.0}},
        {"tint", "#00FF00", {0.0, 1.0, 0.0, 1.0}},
        {"tint", {0, 0, 1}, {0.0, 0.0, 1.0, 1.0}},
        {"buddy", {{"ref", "Kid"}}, "/Root/Kid"},
        {"buddy", "/Root/Kid", "/Root/Kid"},  // what Get gives can be set again
        {"buddy", nullptr, nullptr},
        {"anchor", {{"ref", "."}}, "/Root"},
        {"base", {{"ref", "Kid"}}, "/Root/Kid"},  // found as RtDerived, which is an RtBase
        {"list", {3, 1, 2}, {3, 1, 2}},
        {"prefab", {{"template", "items/brick"}}, {{"template", "items/brick"}}},
        {"icon", "ui/star.png", "ui/star.png"},
        {"range", "1:4", "1:4"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_TRUE(Set(c.field, c.in, &error)) << c.field << " " << c.in << ": " << error;
        EXPECT_EQ(Get(c.field), c.out) << c.field << " " << c.in;
    }
    // The cases share one probe, so each field still holds its last value from the loop here.
    EXPECT_EQ(probe->base.get(), kid->GetComponent<RtDerived>());
    EXPECT_NEAR(math::Angle(probe->facing, Quat(1, 0, 0, 0)), 0.f, 0.1f);  // [0, 0, 0, 2] is w = 2
}

TEST_F(ReflectionSceneTest, SetRefusesWrongValuesAndChangesNothing) {
    // Values other than the defaults are set first; otherwise a field reset by a failed Set would
    // look unchanged.
    ASSERT_TRUE(Set("hp", 5));
    ASSERT_TRUE(Set("list", {1, 2}));
    ASSERT_TRUE(Set("buddy", "/Root/Kid"));
    // Several are near misses of accepted values: 2.5 has a fraction where 3.0 had none, 7 is past
    // the two moods, a zero quaternion has no direction to normalise, and ".." leads above Root.
    // In [1, "two"] the first element is good, so a list written element by element would show up
    // as changed.
    const std::vector<std::pair<const char*, json>> bad = {
        {"hp", "five"},
        {"hp", 2.5},
        {"hp", true},
        {"speed", "fast"},
        {"mood", "Sleepy"},
        {"mood", 7},
        {"at", {1, 2}},
        {"facing", {0, 0, 0, 0}},
        {"tint", "#GG0000"},
        {"tint", {2, 0, 0}},
        {"buddy", 5},
        {"buddy", {{"ref", "Nobody"}}},
        {"buddy", "/Nowhere"},
        {"anchor", {{"ref", ".."}}},
        {"base", {{"ref", ""}}},  // Root has no RtBase
        {"list", {1, "two"}},
        {"prefab", {{"template", "no/such"}}},
        {"prefab", {{"template", "../escape"}}},
        {"range", "wide"},
        {"enabled", "yes"},
    };
    for (auto& [field, value] : bad) {
        json before = Get(field);
        std::string error;
        EXPECT_FALSE(Set(field, value, &error)) << field << " " << value;
        EXPECT_EQ(Get(field), before) << field << " " << value;
        // The message must name the field in quotes, such as "hp", so that an author can find it.
        EXPECT_NE(error.find(std::string("\"") + field + "\""), std::string::npos) << error;
    }
    EXPECT_EQ(probe->list, (std::vector<int>{1, 2}));
}

TEST_F(ReflectionSceneTest, EnabledIsAFieldOfEveryType) {
    EXPECT_EQ(Get("enabled"), true);
    ASSERT_TRUE(Set("enabled", false));
    EXPECT_FALSE(probe->enabled());
    EXPECT_EQ(probe->disables, 1);  // through SetEnabled, so the hook runs
    EXPECT_EQ(Get("enabled"), false);
    // Another type's field is refused, not misread.
    EXPECT_FALSE(
        TypeRegistry::Find("RtDerived")->FindField("extra")->Set(*probe, 1, ResolveContext(), nullptr));
    // Reading through a field of another type gives JSON null.
    EXPECT_EQ(TypeRegistry::Find("RtDerived")->FindField("extra")->Get(*probe), nullptr);
}

}  // namespace

// A reference member left out of WY_COMPONENT, or a derived type that names no base, would make
// content silently skip a field or refuse a valid reference.
namespace {
class RtForgetful : public Component {
public:
    Ref<Transform> listed;
    Ref<Transform> forgotten;
    WY_COMPONENT(RtForgetful, 0, listed)
};
// Lists the inherited field correctly; only the WY_COMPONENT_BASE line is absent, so that is the
// one problem expected.
class RtNamesNoBase : public RtBase {
public:
    WY_COMPONENT(RtNamesNoBase, 0, base)
};
}  // namespace

TEST(ReflectionTest, AuditFindsUnregisteredReferencesAndUnnamedBases) {
    EXPECT_EQ(
        content::AuditRegistration(*TypeRegistry::Find("RtForgetful")),
        std::vector<std::string>{
            "RtForgetful: 1 reference member(s) are neither registered fields nor named as runtime state"});
    EXPECT_EQ(content::AuditRegistration(*TypeRegistry::Find("RtNamesNoBase")),
              std::vector<std::string>{
                  "RtNamesNoBase: derives from RtBase but names no such base (WY_COMPONENT_BASE)"});
    // The counterpart that does name its base, showing that the audit does not complain about
    // every derived type.
    EXPECT_TRUE(content::AuditRegistration(*TypeRegistry::Find("RtDerived")).empty());
}

// Every engine type's registration matches the type.
TEST(ReflectionTest, EngineRegistrationsMatchTheirTypes) {
    // Problems are gathered from all types before comparing, so one failure shows the whole list.
    std::vector<std::string> problems;
    for (const TypeInfo* type : TypeRegistry::All()) {
        // With start position 0, rfind can match only at the front, which makes this a prefix
        // test. An engine type whose name began with Rt would be skipped too.
        if (type->name().rfind("Rt", 0) == 0) continue;  // this file's deliberate faults
        auto found = content::AuditRegistration(*type);
        problems.insert(problems.end(), found.begin(), found.end());
    }
    EXPECT_EQ(problems, std::vector<std::string>{});
}
