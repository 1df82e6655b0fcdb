/*
 * Runs a five-level fixture through whole frames and checks how levels load, complete, save their
 * progress and give way to the next. LevelWorld loads the scene, waits for the level and offers
 * shortcuts to the manager, the first parcel and its build site. Tests raise a building's
 * destroyed event, which updates the parcel's saved array and in the end opens the site, and they
 * move on with the L key or the Next button. Restarting the world keeps the saved preferences but
 * needs another Load before the level can be used.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/base/BuildArea.h"
#include "game/core/ArrayPrefs.h"
#include "game/core/DemolishParcel.h"
#include "game/core/GameManager.h"
#include "game/core/Level.h"
#include "game/core/LevelManager.h"
#include "game/demolition/BuildingPartedCollision.h"
#include "game/vehicle/VehicleMovement.h"
#include "platform/core/Log.h"
#include "platform/prefs/Prefs.h"
#include "platform/scene/Scene.h"
#include "platform/services/Journal.h"
#include "platform/ui/RectTransform.h"
#include "support/StoreFaults.h"
#include "support/TestWorld.h"

namespace game {
namespace {

const char* kFixtures = WY_SOURCE_DIR "/tests/fixtures/levels";

// The level fixture: five small levels, each a parcel of three buildings opening one site.
struct LevelWorld {
    // Passing false leaves the scene unloaded, so a test can first write the saved values that
    // loading will read. Load must then run before any of the level shortcuts is used.
    explicit LevelWorld(bool load = true) : world(kFixtures) {
        if (load) Load();
    }
    // The ASSERT macros need a function that returns void, so they sit here and not in the
    // constructor. A failure ends Load only; the test that called it carries on.
    void Load() {
        ASSERT_TRUE(world.Load("scene")) << (world.errors().empty() ? "" : world.errors()[0].ToString());
        // The level loads on a worker thread: give it the frames it needs.
        for (int i = 0; i < 600 && !level(); ++i) world.Step();
        ASSERT_NE(level(), nullptr);
    }
    // Looked up on each call, so tests can go on using it after a Restart and Load.
    LevelManager* manager() { return world.scene().FindObjectOfType<LevelManager>(); }
    // Null until the worker thread's level has arrived, which is what Load polls for. The parcel
    // and site shortcuts use the result without a check.
    Level* level() {
        return manager()->loadedLevel ? manager()->loadedLevel->GetComponent<Level>() : nullptr;
    }
    DemolishParcel* parcel() { return level()->parcelList[0].get(); }
    BuildArea* site() { return level()->buildAreaList[0].get(); }
    // The tests use -5 for a place inside the base and 5 for one outside it.
    void SetVehicleZ(float z) { world.scene().Find("/Vehicle")->transform()->SetPosition({0.f, 0.f, z}); }
    float buttonX() {
        return world.scene().Find("/Canvas/Next")->GetComponent<wy::RectTransform>()->anchoredPosition.x;
    }
    // Returns once the manager holds a different level or after 600 frames. The old pointer is
    // only compared, never followed, so it does not matter if that level is destroyed meanwhile.
    void NextLevel() {
        wy::GameObject* old = manager()->loadedLevel.get();
        world.SetKey(wy::Key::L, true);
        world.Step();
        // Released after one frame, so the key does not stay down while the next level loads.
        world.SetKey(wy::Key::L, false);
        for (int i = 0; i < 600 && manager()->loadedLevel.get() == old; ++i) world.Step();
    }
    wy::test::TestWorld world;
};

TEST(LevelManagerLoad, IndexWrapsAndEveryLoadCountsAnAttempt) {
    LevelWorld w;
    EXPECT_EQ(wy::Prefs::GetInt("CurrentLevelIndex"), 0);
    EXPECT_EQ(wy::Prefs::GetInt("0_attempt"), 1);
    EXPECT_EQ(w.level()->levelName, "L0");

    // A saved index past the list is reduced; leaving the last level stores the count and plays level 0.
    wy::Prefs::SetInt("CurrentLevelIndex", 9);
    w.world.Restart();
    w.Load();
    // 9 wraps to 4 in a list of five levels.
    EXPECT_EQ(w.manager()->currentLevelIndex, 4);
    EXPECT_EQ(wy::Prefs::GetInt("4_attempt"), 1);
    w.NextLevel();
    EXPECT_EQ(w.manager()->currentLevelIndex, 0);
    // The saved index may equal the level count: 5 is stored while level 0 is played, and it wraps
    // to 0 again on the next load.
    EXPECT_EQ(wy::Prefs::GetInt("CurrentLevelIndex"), 5);
    EXPECT_EQ(wy::Prefs::GetInt("0_attempt"), 2);
    w.NextLevel();
    // The next index follows from the level being played, 0 + 1, and not from the stored 5.
    EXPECT_EQ(wy::Prefs::GetInt("CurrentLevelIndex"), 1);
    EXPECT_EQ(w.level()->levelName, "L1");

    // Restarting on a level counts another attempt of it; a negative saved index still names a level.
    w.world.Restart();
    w.Load();
    EXPECT_EQ(wy::Prefs::GetInt("1_attempt"), 2);
    wy::Prefs::SetInt("CurrentLevelIndex", -1);
    w.world.Restart();
    w.Load();
    // In C++ -1 % 5 is -1, which names no level, so a plain remainder is not enough here; -1 has
    // to wrap to the last level, 4.
    EXPECT_EQ(w.manager()->currentLevelIndex, 4);
}

TEST(LevelManagerLoad, LeavingSlidesTheOldLevelOutAndForgetsItsProgress) {
    LevelWorld w;
    wy::GameObject* old = w.manager()->loadedLevel.get();
    w.world.StepSeconds(2.1f);
    EXPECT_NEAR(old->transform()->position().z, 10.f, 1e-3f) << "slid to the centre over 2 s";
    w.parcel()->buildingList[0]->OnBuildingDestroyed.Invoke(0);
    ASSERT_TRUE(wy::Prefs::HasKey("L0P_completed"));

    w.NextLevel();
    // Leaving removes the parcel's and the site's saved progress, so the level starts fresh when
    // the list comes round to it again.
    EXPECT_FALSE(wy::Prefs::HasKey("L0P_completed"));
    EXPECT_FALSE(wy::Prefs::HasKey("L0_Scurrent_bricks"));
    // Taken while the old level is still sliding out. The reference tests false once the object is
    // destroyed, which the raw pointer could not show.
    wy::Ref<wy::GameObject> leaving(old);
    w.world.StepSeconds(1.1f);
    EXPECT_FALSE(leaving) << "destroyed at the end of its 1 s slide";
    auto progression = wy::Journal::Find("analytics", "NewProgressionEvent");
    // The three checked events are the start of level 0, its completion and then one for level 1,
    // in that order.
    ASSERT_GE(progression.size(), 3u);
    EXPECT_EQ(progression[0]["args"]["status"], "Start");
    EXPECT_EQ(progression[0]["args"]["progression1"], "Level_0");
    EXPECT_EQ(progression[1]["args"]["status"], "Complete");
    EXPECT_EQ(progression[1]["args"]["progression1"], "Level_0");
    EXPECT_EQ(progression[1]["args"]["progression2"], "Level_Progress");
    EXPECT_EQ(progression[2]["args"]["progression1"], "Level_1");
}

struct ButtonCase {
    const char* name;
    bool insideBase;
    bool completed;
    bool hasSpeed;
    bool firstTime;
    // 300 is closed, 50 half open and -200 fully open.
    float expectedX;  // where the button ends up
};

TEST(LevelManagerButton, FollowsTheTable) {
    const ButtonCase cases[] = {
        {"inside, not complete", true, false, false, false, 300.f},
        {"inside, complete, standing", true, true, false, false, -200.f},
        {"inside, complete, driving", true, true, true, false, 50.f},
        {"outside, not complete", false, false, false, false, 300.f},
        {"outside, complete, first 3 s", false, true, false, true, -200.f},
        {"outside, complete, later", false, true, false, false, 50.f},
    };
    for (const ButtonCase& c : cases) {
        SCOPED_TRACE(c.name);
        LevelWorld w;
        auto* vehicle = w.world.scene().Find("/Vehicle")->AddComponent<VehicleMovement>();
        // Points the manager at a vehicle whose speed flag the test sets itself.
        w.manager()->movementReference = vehicle;
        w.SetVehicleZ(c.insideBase ? -5.f : 5.f);
        w.world.Step();
        if (c.completed) {
            // The full completion call also starts the 3 s first-time opening; setting the flag
            // alone gives a level that is complete with that period already over.
            if (c.firstTime)
                w.manager()->LevelCompletedOperations();
            else
                w.manager()->_levelCompleted = true;
        }
        vehicle->HasSpeed = c.hasSpeed;
        for (int i = 0; i < 90; ++i) {
            // Set again before each frame, so nothing that ran in the previous one can leave
            // another value behind.
            vehicle->HasSpeed = c.hasSpeed;
            w.world.Step();
        }
        // The 90 frames must let the button settle, yet end before the first-time case has used up
        // its 3 s.
        EXPECT_NEAR(w.buttonX(), c.expectedX, 1.f);
    }
}

TEST(LevelManagerButton, OpensFullyForThreeSecondsThenHalfOutsideTheBase) {
    LevelWorld w;
    w.SetVehicleZ(5.f);
    w.world.Step();
    w.manager()->LevelCompletedOperations();
    w.world.StepSeconds(2.5f);
    EXPECT_NEAR(w.buttonX(), -200.f, 1.f);
    // Brings the total to 4 s, past the 3 s of full opening and the slide back to half.
    w.world.StepSeconds(1.5f);
    EXPECT_NEAR(w.buttonX(), 50.f, 1.f);
    EXPECT_FALSE(w.manager()->_firstTimeOpened);
}

// Moving on within the first 3 s: the half-show scheduled for the completed level must not fire on
// the next one, which would leave a half-open button that only sends the click event.
TEST(LevelManagerButton, MovingOnEarlyLeavesTheNextLevelsButtonClosed) {
    LevelWorld w;
    w.SetVehicleZ(-5.f);
    w.world.Step();
    w.manager()->LevelCompletedOperations();
    w.world.StepSeconds(1.f);
    w.NextLevel();
    // Five seconds after completion in all, well past the moment at which the old level's
    // half-show was due.
    w.world.StepSeconds(4.f);
    EXPECT_FALSE(w.manager()->levelCompleted());
    EXPECT_FALSE(w.manager()->_firstTimeOpened);
    EXPECT_NEAR(w.buttonX(), 300.f, 1.f);
}

TEST(LevelManagerButton, PressMovesOnOnlyWhenCompleteInsideTheBase) {
    LevelWorld w;
    auto presses = [] { return wy::Journal::Find("analytics", "NewDesignEvent").size(); };
    auto* warning = w.world.scene().Find("/Canvas/Warn")->transform();
    w.SetVehicleZ(5.f);
    w.world.Step();
    w.manager()->LevelCompletedOperations();  // fully open: the press can land
    w.world.StepSeconds(1.f);

    // Clears the flag while the button is still open, so the press lands although the level does
    // not count as complete.
    w.manager()->_levelCompleted = false;
    ASSERT_TRUE(w.world.Press("/Canvas/Next"));
    w.world.Step();
    EXPECT_EQ(presses(), 1u);
    EXPECT_EQ(w.manager()->currentLevelIndex, 0);
    EXPECT_NEAR(warning->localScale().x, 0.f, 1e-4f) << "not complete: only the event";

    w.manager()->_levelCompleted = true;
    ASSERT_TRUE(w.world.Press("/Canvas/Next"));
    w.world.StepSeconds(0.3f);
    EXPECT_NEAR(warning->localScale().x, 1.f, 1e-4f) << "outside the base: the warning pops up";
    EXPECT_EQ(w.manager()->currentLevelIndex, 0);
    // By 2.6 s after the press the warning has shrunk away again.
    w.world.StepSeconds(2.3f);
    EXPECT_NEAR(warning->localScale().x, 0.f, 1e-4f);

    w.SetVehicleZ(-5.f);
    w.world.StepSeconds(1.f);  // standing still inside the base: the button opens fully again
    ASSERT_TRUE(w.world.Press("/Canvas/Next"));
    w.world.Step();
    EXPECT_EQ(w.manager()->currentLevelIndex, 1);
    auto events = wy::Journal::Find("analytics", "NewDesignEvent");
    // Each of the three presses sent its event, whether it did nothing more, raised the warning or
    // moved on.
    ASSERT_EQ(events.size(), 3u);
    for (auto& e : events) EXPECT_EQ(e["args"]["eventId"], "LetsGoButtonClicked");
}

TEST(DemolishParcel, SavesEachDemolitionAndRestoresTheStandingBuildings) {
    LevelWorld w;
    DemolishParcel* parcel = w.parcel();
    EXPECT_EQ(ArrayPrefs::GetBoolArray("L0P_completed"), (std::vector<bool>{false, false, false}));
    EXPECT_FALSE(w.site()->gameObject()->activeSelf());
    // Raises the event with the building's index in the list, which is also the entry that turns
    // true in the saved array.
    parcel->buildingList[0]->OnBuildingDestroyed.Invoke(0);
    parcel->buildingList[2]->OnBuildingDestroyed.Invoke(2);
    EXPECT_EQ(ArrayPrefs::GetBoolArray("L0P_completed"), (std::vector<bool>{true, false, true}));

    w.world.Restart();
    w.Load();
    parcel = w.parcel();
    std::vector<bool> shown;
    for (auto& b : parcel->buildingList) shown.push_back(b->gameObject()->activeSelf());
    EXPECT_EQ(shown, (std::vector<bool>{false, true, false}));
    // The count is rebuilt from the saved array at load: two true entries give 2, so one more
    // building clears the parcel.
    EXPECT_EQ(parcel->completedCount, 2);
    EXPECT_FALSE(w.site()->gameObject()->activeSelf());

    wy::LogCapture log;
    parcel->buildingList[1]->OnBuildingDestroyed.Invoke(1);
    parcel->buildingList[1]->OnBuildingDestroyed.Invoke(1);  // a second report of the same building
    EXPECT_TRUE(w.site()->gameObject()->activeSelf());
    int cleared = 0;
    for (auto& line : log.Lines())
        cleared += line.find("PARCEL CLEARED, ACTIVATE BUILD ZONE(S)") != std::string::npos;
    // The repeated report must neither clear the parcel twice nor push the count from 3 to 4.
    EXPECT_EQ(cleared, 1);
    EXPECT_EQ(parcel->completedCount, 3);
}

TEST(DemolishParcel, ClearedAtLoadWhenEmptyAndStandingWhenItsSaveIsUnreadable) {
    {
        LevelWorld w;
        // With nothing to demolish the parcel counts as cleared at load, so its site is open at
        // once.
        EXPECT_TRUE(w.level()->buildAreaList[1]->gameObject()->activeSelf()) << "a parcel with no buildings";
        EXPECT_FALSE(w.site()->gameObject()->activeSelf());
    }
    // A corrupt saved array reads as every building standing: they can be brought down again, and the
    // site opens only then.
    LevelWorld w(false);
    wy::Prefs::SetString("L0P_completed", "not base64 at all!");
    w.Load();
    EXPECT_FALSE(w.site()->gameObject()->activeSelf());
    for (auto& b : w.parcel()->buildingList) EXPECT_TRUE(b->gameObject()->activeSelf());
}

// A level re-authored between versions must never strand a save: the array follows the building list.
TEST(DemolishParcel, ASavedArrayOfAnotherLengthFollowsTheBuildingList) {
    struct Case {
        const char* name;
        std::vector<bool> saved;
        bool cleared;
        // Expected active state of each building after loading, the opposite of the saved flag; a
        // building without a saved entry stands.
        std::vector<bool> standing;
        const char* error;
    };
    const std::vector<Case> cases = {
        {"longer, every listed building down",
         {true, true, true, false, false},
         true,
         {false, false, false},
         "has 5 entries for 3 buildings; the extra entries are ignored"},
        {"shorter, the missing ones standing",
         {true, true},
         false,
         {false, false, true},
         "has 2 entries for 3 buildings; the missing ones read as standing"},
        {"matching", {true, false, true}, false, {false, true, false}, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LevelWorld w(false);
        // Written before Load, because the parcel reads its array while the level is loading.
        ArrayPrefs::SetBoolArray("L0P_completed", c.saved);
        wy::LogCapture log;
        w.Load();
        EXPECT_EQ(w.site()->gameObject()->activeSelf(), c.cleared);
        for (size_t i = 0; i < c.standing.size(); ++i)
            EXPECT_EQ(w.parcel()->buildingList[i]->gameObject()->activeSelf(), c.standing[i]) << i;
        EXPECT_EQ(log.Count("Saved value L0P_completed"), c.error ? 1 : 0);
        if (c.error) {
            EXPECT_EQ(log.Count(c.error), 1);
        }
        // The rest fall: the parcel clears exactly once every listed building is down.
        for (size_t i = 0; i < 3; ++i) w.parcel()->buildingList[i]->OnBuildingDestroyed.Invoke(int(i));
        EXPECT_TRUE(w.site()->gameObject()->activeSelf());
        // Written at the next change in the list's length; a cleared parcel keeps its array as saved.
        if (!c.cleared) {
            // For the shorter array this shows that the two saved entries have grown to the three
            // of the building list.
            EXPECT_EQ(ArrayPrefs::GetBoolArray("L0P_completed"), (std::vector<bool>{true, true, true}));
        }
    }
}

// A store that refuses every write: the game plays on from memory, says so once, and moves on.
TEST(LevelManagerLoad, ARefusingStoreIsReportedOnceAndLevelsStillMoveOn) {
    LevelWorld w;
    // Refused only from here on, after level 0 has loaded, so the file already holds that level's
    // state.
    wy::test::RefuseStoreWrites(wy::Prefs::Store()->File());
    wy::LogCapture log;
    w.parcel()->buildingList[0]->OnBuildingDestroyed.Invoke(0);
    w.NextLevel();
    EXPECT_EQ(w.manager()->currentLevelIndex, 1);
    EXPECT_EQ(w.level()->levelName, "L1");
    // A second move shows that the index advances from the value in memory, 1 to 2, and not from
    // the unchanged file.
    w.NextLevel();
    EXPECT_EQ(w.manager()->currentLevelIndex, 2);
    EXPECT_EQ(w.level()->levelName, "L2");
    // The demolition and both level changes try to save, yet the refusal is logged a single time.
    EXPECT_EQ(log.Count("refuses writes"), 1) << "said once";
    EXPECT_LE(log.Errors().size(), 1u);

    // What the file holds is the old state: level 0.
    w.world.Restart();
    w.Load();
    EXPECT_EQ(w.manager()->currentLevelIndex, 0);
}

}  // namespace
}  // namespace game
