/*
 * Checks the values behind what a graphic shows: opacity and locks gathered from the groups above
 * it, fill and alpha held in range, and component fields set from JSON by name. Group values are
 * worked out from the leaf upwards when asked for, so a change to an outer group shows in the
 * leaf's colour without a frame; frames are run just to move a tween.
 */
#include <gtest/gtest.h>

#include "platform/content/Reflection.h"
#include "platform/core/Log.h"
#include "platform/scene/Scene.h"
#include "platform/tween/TweenTargets.h"
#include "platform/ui/Button.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/UIImage.h"
#include "platform/ui/UIText.h"

using namespace wy;

namespace {

// Fails the build, not a test, if a component loses what the tween functions need of it.
static_assert(ColorTarget<UIImage> && ColorTarget<UIText> && FillTarget<UIImage> && AlphaTarget<CanvasGroup>);

TEST(UIGraphic, CanvasGroupOpacityMultipliesDownTheTree) {
    Scene scene;
    GameObject* outer = scene.CreateObject("Outer");
    GameObject* inner = scene.CreateObject("Inner", outer->transform());
    GameObject* leaf = scene.CreateObject("Leaf", inner->transform());
    auto* image = leaf->AddComponent<UIImage>();
    image->SetColor({1.f, 0.f, 0.f, 0.8f});
    EXPECT_FLOAT_EQ(image->EffectiveColor().a, 0.8f) << "no group: the tint as it is";

    auto* outerGroup = outer->AddComponent<CanvasGroup>();
    auto* innerGroup = inner->AddComponent<CanvasGroup>();
    outerGroup->SetAlpha(0.5f);
    innerGroup->SetAlpha(0.5f);
    EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(*leaf), 0.25f);
    EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(*outer), 0.5f);
    // The tint's own alpha times both groups: 0.8 * 0.5 * 0.5 = 0.2.
    EXPECT_FLOAT_EQ(image->EffectiveColor().a, 0.2f);
    EXPECT_FLOAT_EQ(image->EffectiveColor().r, 1.f) << "opacity leaves the colour alone";

    innerGroup->SetEnabled(false);
    EXPECT_FLOAT_EQ(CanvasGroup::EffectiveAlpha(*leaf), 0.5f) << "a disabled group counts for nothing";
    // Needed again below: the last expectation counts this group's 0.5.
    innerGroup->SetEnabled(true);

    // Locks combine the same way: one group saying no is enough.
    EXPECT_TRUE(CanvasGroup::EffectiveInteractable(*leaf));
    outerGroup->interactable = false;
    EXPECT_FALSE(CanvasGroup::EffectiveInteractable(*leaf));
    innerGroup->blocksRaycasts = false;
    EXPECT_FALSE(CanvasGroup::EffectiveBlocksRaycasts(*leaf));
    // The outer object is not affected by the group beneath it; values pass down the tree and not
    // up.
    EXPECT_TRUE(CanvasGroup::EffectiveBlocksRaycasts(*outer));

    // A fade tween drives the group like any other alpha target.
    tween::Fade(outerGroup, 0.f, 1.f).SetEase(Ease::Linear);
    scene.RunFrame(0.5f);
    // Half a second of a linear one-second fade takes the outer group from 0.5 to 0.25, so the
    // result is 0.8 * 0.25 * 0.5 = 0.1.
    EXPECT_NEAR(image->EffectiveColor().a, 0.8f * 0.25f * 0.5f, 1e-5f);
}

TEST(UIGraphic, FillAndOpacityStayInsideZeroToOne) {
    Scene scene;
    GameObject* o = scene.CreateObject("Bar");
    auto* image = o->AddComponent<UIImage>();
    auto* group = o->AddComponent<CanvasGroup>();
    // The first pair gives the list its type. NAN is worth its own row because comparisons with it
    // are false, so a plain clamp could let it through; here it has to read as 0.
    for (auto [set, got] : {std::pair{0.3f, 0.3f}, {1.5f, 1.f}, {-0.2f, 0.f}, {NAN, 0.f}}) {
        image->SetFillAmount(set);
        group->SetAlpha(set);
        EXPECT_FLOAT_EQ(image->fillAmount(), got) << set;
        EXPECT_FLOAT_EQ(group->alpha(), got) << set;
    }
    // A value written straight into the field (content) reads clamped too.
    image->fill = 3.f;
    EXPECT_FLOAT_EQ(image->fillAmount(), 1.f);

    LogCapture log;
    TreeBuild build(scene);
    GameObject* built = build.CreateObject("Built");
    auto* bad = built->AddComponent<UIImage>();
    bad->fill = -1.f;
    bad->fillMethod = FillMethod::Vertical;  // origin Left cannot start a vertical fill
    // Values written during the build are checked here, which is why the field itself reads 0
    // afterwards and the log names the object. The fill origin falls back to one that suits the
    // method.
    build.Finish();
    EXPECT_FLOAT_EQ(bad->fill, 0.f);
    EXPECT_EQ(bad->EffectiveFillOrigin(), FillOrigin::Bottom);
    EXPECT_TRUE(log.Contains("UIImage on \"Built\": fill -1"))
        << "an authored value out of range is reported";
    EXPECT_TRUE(log.Contains("cannot start a \"Vertical\" fill"));
}

TEST(UIGraphic, ComponentsAreAuthoredByFieldName) {
    const struct {
        const char* type;
        const char* field;
        nlohmann::json value;
    } cases[] = {
        {"Canvas", "sortOrder", 3},
        {"RectTransform", "anchorMin", {0, 1}},
        {"UIImage", "fillMethod", "Radial360"},
        {"UIImage", "fillOrigin", "Top"},
        {"UIImage", "sprite", "ui/brick.png"},
        {"UIText", "alignment", "LowerRight"},
        {"UIText", "fontSize", 64},
        {"Button", "transition", "SpriteSwap"},
        {"Button", "targetGraphic", "/O"},  // the UIImage made above
        {"CanvasGroup", "opacity", 0.5},
        {"FloatingJoystick", "radius", 200},
        {"FloatingJoystick", "handle", "/O"},
        {"TextLabel", "faceCamera", false},
    };
    Scene scene;
    GameObject* o = scene.CreateObject("O");
    // Components pile up on the one object, so row order matters: the rows that refer to "/O" as a
    // graphic need the UIImage rows before them.
    for (const auto& c : cases) {
        const TypeInfo* info = TypeRegistry::Find(c.type);
        ASSERT_NE(info, nullptr) << c.type;
        const FieldInfo* field = info->FindField(c.field);
        ASSERT_NE(field, nullptr) << c.type << "." << c.field;
        Component* component = o->AddComponent(info->Create(), info->executionOrder());
        std::string error;
        // The context supplies the scene in which a path such as "/O" is looked up.
        EXPECT_TRUE(field->Set(*component, c.value, ResolveContext(&scene), &error)) << error;
        // Reading back must give the JSON that went in: enums as their names and references as
        // paths, not numbers or pointers.
        EXPECT_EQ(field->Get(*component), c.value) << c.type << "." << c.field;
    }
}

}  // namespace
