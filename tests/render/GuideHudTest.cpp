/*
 * Loads the game's real scene, plays it for a few seconds and then checks what the player would
 * see of the guide and the HUD. One test compares pixels drawn with and without the guide; the
 * other two compare layout rectangles and measured text. Rectangles are read after a Draw, because
 * that sets the screen size and lays the canvas out for it. Each check runs at 540x960 and
 * 1080x2400, so a layout that fits just one phone shape fails. The tests change the scene as they
 * go, so each starts from its own GameScene.
 */
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "game/base/DrillUpgradePoint.h"
#include "game/guide/GoalMarker.h"
#include "game/items/StackControl.h"
#include "platform/render/AdOverlay.h"
#include "platform/render/FontAtlas.h"
#include "platform/scene/GameObject.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/UIText.h"
#include "platform/window/Window.h"
#include "render/RenderFixture.h"
#include "support/TestWorld.h"

namespace wy {
namespace {

// The game's own scene, played until the first level stands and the gate is open.
struct GameScene {
    test::TestWorld world{std::filesystem::path(WY_SOURCE_DIR) / "content"};
    // A failed load is reported with EXPECT because the ASSERT macros return from the function,
    // which a constructor doesn't allow.
    GameScene() {
        EXPECT_TRUE(world.Load("scene"));
        world.StepSeconds(4.f);
    }
    GameObject* Find(const char* path) { return world.scene().Find(path); }
};

class GuideHud : public test::RenderTest {};

// Red has to lead green by more than 50, which keeps yellows out: (240, 140, 30) passes, (240,
// 200, 60) doesn't.
bool Orange(const uint8_t* p) {
    return p[0] > 170 && p[1] > 70 && p[1] < 175 && p[2] < 90 && p[0] > p[1] + 50;
}
// Red may lead green by less than 60 here, so the two ranges meet in a narrow band: (200, 145, 50)
// counts as both. Each goal is checked against its own colour, so the band does no harm unless one
// picture has to tell them apart.
bool Yellow(const uint8_t* p) {
    return p[0] > 170 && p[1] > 140 && p[2] < 100 && p[0] < p[1] + 60;
}

// The goal marker is drawn where it can be seen: at both phone shapes, turning the guide off takes away
// a visible patch of the marker's colour, for a building out in the level and for a pad in the base.
TEST_F(GuideHud, MarkerShowsTheWayAtBothScreenShapes) {
    GameScene game;
    auto* marker = game.Find("/Guide")->GetComponent<game::GoalMarker>();
    ASSERT_NE(marker, nullptr);
    struct Case {
        const char* name;
        game::Goal::Kind kind;
        bool (*colour)(const uint8_t*);
    };
    // Both cases share one game, so order matters: the building is the goal the fresh scene gives,
    // and the pad case then changes the world to move the goal on.
    for (const Case& c : {Case{"a building", game::Goal::Kind::Building, Orange},
                          Case{"a pad", game::Goal::Kind::Pad, Yellow}}) {
        SCOPED_TRACE(c.name);
        if (c.kind == game::Goal::Kind::Pad) {
            // Gold that pays the drill's next level, in the base.
            auto* drill = game.world.scene().FindObjectOfType<game::DrillUpgradePoint>(true);
            ASSERT_NE(drill, nullptr);
            drill->gameObject()->SetActive(true);
            auto* stack = game.world.scene().FindObjectOfType<game::StackControl>();
            // Gives just the gold still owed, counting what was already paid in: a cost of 100
            // with 30 received would need 70.
            stack->SetGoldCount(drill->currentUpgradeCost - drill->goldReceived);
            // The world is stepped at each stop, so the vehicle is seen on both sides of the gate
            // instead of jumping straight to the end point.
            for (float z : {15.f, -12.f}) {  // out and back in through the gate
                game.Find("/Vehicle")->transform()->SetPosition({0.f, 0.f, z});
                game.world.Step(2);
            }
        }
        // Stops here if the goal is of another kind, since the colour counted below would then
        // belong to a different marker.
        ASSERT_EQ(marker->currentGoal().kind, c.kind) << marker->currentGoal().hint;
        for (auto [w, h] : {std::pair{540, 960}, std::pair{1080, 2400}}) {
            SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
            render::Image with = Draw(game.world.scene(), w, h);
            game.Find("/Guide")->SetActive(false);
            // No step runs between the two draws, so the world stands still and the guide is what
            // differs. It is switched back on for the next screen size.
            render::Image without = Draw(game.world.scene(), w, h);
            game.Find("/Guide")->SetActive(true);
            int marked = 0;
            // Counts a pixel when it has the marker's colour with the guide on and lacks it with
            // the guide off, so scenery of a similar colour isn't counted.
            for (size_t i = 0; i < size_t(w * h); ++i)
                marked += c.colour(&with.rgba[i * 4]) && !c.colour(&without.rgba[i * 4]);
            // The threshold grows with the picture: more than 259 pixels at 540x960 and more than
            // 1296 at 1080x2400.
            EXPECT_GT(marked, w * h / 2000) << "the arrow and the pin cover a patch of the screen";
        }
    }
}

// The HUD's own panels, counters, buttons and messages.
const char* const kGuideBoxes[] = {"/Canvas/Inventory/Gold",
                                   "/Canvas/Inventory/Brick",
                                   "/Canvas/Inventory/Cement",
                                   "/Canvas/Inventory/Grass",
                                   "/Canvas/Inventory/Wood",
                                   "/Canvas/Hud/Goal",
                                   "/Canvas/Hud/Complete",
                                   "/Canvas/UpgradeNeeded",
                                   "/Canvas/GoToBase",
                                   "/Canvas/NextLevel",
                                   "/Canvas/Money",
                                   "/Canvas/Wagon",
                                   "/Canvas/Modes"};

// Everything the HUD may show at one time has a place of its own, inside the screen and clear of the
// ad banner, and every text fits on one line in its place.
TEST_F(GuideHud, HudElementsNeverOverlapAndTheirTextsFit) {
    GameScene game;
    render::FontAtlas font;
    std::string error;
    ASSERT_TRUE(font.Load(render::FontAtlas::DefaultFontPath(), error)) << error;
    // The same list serves the tutorial test, so an element added to it is checked against the
    // hints as well.
    const auto& boxes = kGuideBoxes;
    // The longest each text gets.
    const std::pair<const char*, const char*> texts[] = {
        {"/Canvas/Hud/Goal/Level", "LEVEL 10"},
        {"/Canvas/Hud/Goal/Objective", "Sites built 3/3"},
        {"/Canvas/Hud/Goal/Hint", "Too hard: upgrade needed 11/12"},
        {"/Canvas/Hud/Goal/Hint", "Full: break the rest 11/12"},
        {"/Canvas/Hud/Goal/Hint", "Stop and press NEXT LEVEL"},
        {"/Canvas/Hud/Goal/Hint", "Bricks to the cement factory"},
        {"/Canvas/Hud/Goal/Hint", "Upgrade the grass factory"},
        {"/Canvas/Hud/Goal/Hint", "Pick up the drill's bricks"},
        {"/Canvas/Hud/Complete/Text", nullptr},
        {"/Canvas/UpgradeNeeded", nullptr},
        {"/Canvas/GoToBase", nullptr},
        {"/Canvas/NextLevel/Label", nullptr},
        {"/Canvas/Wagon/Count", "30/30"},
        {"/Canvas/Modes/Break/Label", nullptr},
        {"/Canvas/Modes/Build/Label", nullptr},
        {"/Canvas/Money/Count", "999999"},
        {"/Canvas/BonusPopUp/Title", nullptr},
        {"/Canvas/BonusPopUp/Amount", "2000"},
        {"/Canvas/BonusPopUp/Hint", nullptr},
        {"/Canvas/BonusPopUp/Double/Label", nullptr},
        {"/Canvas/BonusPopUp/NoThanks/Label", nullptr},
        {"/Canvas/BankPanel/Window/Title", nullptr},
        {"/Canvas/BankPanel/Window/CapacityName", nullptr},
        {"/Canvas/BankPanel/Window/CapacityLevel", "LVL100"},
        {"/Canvas/BankPanel/Window/CapacityBuy/Cost", "4000"},
        {"/Canvas/BankPanel/Window/CapacityVideo/Label", nullptr},
        {"/Canvas/BankPanel/Window/IncomeName", nullptr},
        {"/Canvas/BankPanel/Window/IncomeLevel", "LVL100"},
        {"/Canvas/BankPanel/Window/IncomeBuy/Cost", "6000"},
        {"/Canvas/BankPanel/Window/IncomeVideo/Label", nullptr},
        {"/Canvas/ProgressReward/Panel/Title", nullptr},
        {"/Canvas/ProgressReward/Panel/Percentage", "199%"},
        {"/Canvas/ProgressReward/Panel/Continue/Label", nullptr},
        {"/Canvas/ProgressReward/Panel/Claim/Label", nullptr},
    };
    // The bank's panels and the reward card open over the HUD, but never under the banner or the open
    // next-level button.
    const char* panels[] = {"/Canvas/BonusPopUp", "/Canvas/BankPanel", "/Canvas/ProgressReward/Panel"};
    // The button where it is fully open.
    game.Find("/Canvas/NextLevel")->GetComponent<RectTransform>()->anchoredPosition.x = -230.f;
    for (auto [w, h] : {std::pair{540, 960}, std::pair{1080, 2400}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        Draw(game.world.scene(), w, h);  // lays the screen out at this size
        const UIRect screen = Canvas::Rect();
        // Each box is compared with those placed before it, which covers each pair once: 13 boxes
        // make 78 pairs.
        std::vector<std::pair<std::string, UIRect>> placed;
        for (const char* path : boxes) {
            GameObject* o = game.Find(path);
            ASSERT_NE(o, nullptr) << path;
            UIRect r = o->GetComponent<RectTransform>()->LayoutRect();
            // Half a unit of slack at the screen edges absorbs rounding in the layout; the banner
            // check below has none.
            EXPECT_GE(r.min.x, screen.min.x - 0.5f) << path;
            EXPECT_LE(r.max().x, screen.max().x + 0.5f) << path;
            // Y grows upwards and the banner lies along the bottom, so a box is clear when its
            // lower edge is at or above the banner's top.
            EXPECT_GE(r.min.y, render::BannerRect().max().y) << path << " is clear of the banner";
            EXPECT_LE(r.max().y, screen.max().y + 0.5f) << path;
            // Two rectangles overlap when they cross on both axes. The comparisons are strict, so
            // boxes that share an edge pass: one ending at x = 200 and the next starting at 200.
            for (const auto& [other, o2] : placed)
                EXPECT_FALSE(r.min.x < o2.max().x && o2.min.x < r.max().x && r.min.y < o2.max().y &&
                             o2.min.y < r.max().y)
                    << path << " overlaps " << other;
            placed.emplace_back(path, r);
        }
        // Taken with the button at its fully open position, set before the loop, since that is
        // where it reaches furthest into the screen.
        const UIRect next = game.Find("/Canvas/NextLevel")->GetComponent<RectTransform>()->LayoutRect();
        for (const char* path : panels) {
            game.Find(path)->SetActive(true);
            // Draws again so the panel just switched on is laid out before its rectangle is read.
            // Panels stay on afterwards, so the text checks below measure their titles and labels
            // with the panels open, and the second screen size starts with them showing.
            Draw(game.world.scene(), w, h);
            UIRect r = game.Find(path)->GetComponent<RectTransform>()->LayoutRect();
            EXPECT_GE(r.min.x, screen.min.x - 0.5f) << path;
            EXPECT_LE(r.max().x, screen.max().x + 0.5f) << path;
            EXPECT_GE(r.min.y, render::BannerRect().max().y) << path << " is clear of the banner";
            EXPECT_LE(r.max().y, screen.max().y + 0.5f) << path;
            EXPECT_FALSE(r.min.x < next.max().x && next.min.x < r.max().x && r.min.y < next.max().y &&
                         next.min.y < r.max().y)
                << path << " overlaps the next-level button";
        }
        // A path may appear several times with different strings, as the goal hint does. The
        // strings are measured without being written to the component, so the scene's text stays
        // as it was.
        for (auto [path, longest] : texts) {
            auto* text = game.Find(path)->GetComponent<UIText>();
            ASSERT_NE(text, nullptr) << path;
            UIRect r = text->gameObject()->GetComponent<RectTransform>()->LayoutRect();
            // A null entry means the text is fixed, so the scene's own string is measured.
            // Counters and hints that change in play name their longest value instead.
            std::string shown = longest ? longest : text->text;
            // No wrap width is passed, so this is the width on a single line, in the same canvas
            // units as the rectangle.
            Vec2 size = font.Layout(shown, text->fontSize).size;
            EXPECT_LE(size.x, r.size.x) << path << ": \"" << shown << "\" is wider than its place";
            // A line may be up to 5% taller than its place: a height of 60 takes a line height of
            // 63.
            EXPECT_LE(font.LineHeight(text->fontSize), r.size.y * 1.05f) << path;
        }
    }
}

// Each tutorial hint sits above the banner, inside the screen and clear of every guide element (the goal
// panel, the counters, the buttons, the level's messages), and its text fits its place wrapped.
TEST_F(GuideHud, TutorialHintsLeaveTheGuideClearAndTheirTextsFit) {
    GameScene game;
    render::FontAtlas font;
    std::string error;
    ASSERT_TRUE(font.Load(render::FontAtlas::DefaultFontPath(), error)) << error;
    const auto& guide = kGuideBoxes;
    game.Find("/Canvas/NextLevel")->GetComponent<RectTransform>()->anchoredPosition.x = -230.f;
    GameObject* tutorial = game.Find("/Canvas/Tutorial");
    ASSERT_NE(tutorial, nullptr);
    // Without children the loop below would check nothing and the test would pass.
    ASSERT_FALSE(tutorial->transform()->children().empty());
    for (auto [w, h] : {std::pair{540, 960}, std::pair{1080, 2400}}) {
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        for (Transform* hint : tutorial->transform()->children()) {
            SCOPED_TRACE(hint->gameObject()->name);
            // Hints are shown one at a time: switched on, drawn so the layout is current,
            // measured, then switched off before the next.
            hint->gameObject()->SetActive(true);
            Draw(game.world.scene(), w, h);
            const UIRect screen = Canvas::Rect();
            const UIRect r = hint->GetComponent<RectTransform>()->LayoutRect();
            EXPECT_GE(r.min.x, screen.min.x);
            EXPECT_LE(r.max().x, screen.max().x);
            EXPECT_GE(r.min.y, render::BannerRect().max().y) << "clear of the banner";
            for (const char* path : guide) {
                // Read afresh after each draw, because these rectangles depend on the screen size
                // too.
                const UIRect o = game.Find(path)->GetComponent<RectTransform>()->LayoutRect();
                EXPECT_FALSE(r.min.x < o.max().x && o.min.x < r.max().x && r.min.y < o.max().y &&
                             o.min.y < r.max().y)
                    << "covers " << path;
            }
            auto* text = hint->gameObject()->GetComponentInChildren<UIText>(true);
            ASSERT_NE(text, nullptr);
            const UIRect place = text->gameObject()->GetComponent<RectTransform>()->LayoutRect();
            // The text's place must lie within the hint's own box, so clearing the guide with the
            // box clears it with the text as well.
            EXPECT_TRUE(place.min.x >= r.min.x && place.max().x <= r.max().x && place.min.y >= r.min.y &&
                        place.max().y <= r.max().y);
            // Unlike the HUD texts, hints may wrap, so the place's width is passed and the height
            // of the wrapped lines is what has to fit.
            const Vec2 size = font.Layout(text->text, text->fontSize, place.size.x).size;
            EXPECT_LE(size.x, place.size.x) << "\"" << text->text << "\"";
            EXPECT_LE(size.y, place.size.y) << "\"" << text->text << "\" takes too many lines";
            // The font size is in canvas units and the factor turns it into screen units: at a
            // factor of 1 the font size must be at least 22.
            EXPECT_GE(text->fontSize * Canvas::ScaleFactor(), 22.f) << "readable on the phone";
            hint->gameObject()->SetActive(false);
        }
    }
}

}  // namespace
}  // namespace wy
