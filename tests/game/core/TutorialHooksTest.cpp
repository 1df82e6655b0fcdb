/*
 * Checks which game events move the tutorial on, using real buildings, parcels, sites and factory
 * pads. A tracker on an object names the step it may pass, and the event on that object passes it
 * if that step is the one being shown. Shown() is then the whole result: the index of the visible
 * hint. Trackers are attached before the first world step, and saves are written before the
 * objects that read them are loaded.
 */
#include <string>

#include <gtest/gtest.h>

#include "base/BaseWorld.h"
#include "core/TutorialRig.h"
#include "demolition/DemolitionRig.h"
#include "game/core/DemolishParcel.h"
#include "modes/ModesRig.h"
#include "platform/prefs/Prefs.h"

namespace game {
namespace {

using test::TutorialRig;

// Loosens parts in list order until the building reports its collapse. The index bound ends the
// loop if that never happens; the five-part buildings here need all five, as four are exactly 80 %
// and the limit has to be exceeded.
void Collapse(BuildingPartedCollision* building) {
    for (int i = 0; !building->IsBuildingCollapsed && i < int(building->BuildingParts.size()); ++i)
        test::DemolitionWorld::Part(building, i)->EnableBrickPhysics();
}

// A collapse passes the building's step; the parcel's comes with the fall of its last building.
TEST(TutorialHooks, ACollapseAndTheParcelItClearsPassTheirSteps) {
    test::DemolitionWorld w;
    TutorialRig tutorial(w.world.scene(), 3);
    BuildingPartedCollision* first = w.Building("First", 5, 1, {20.f, 0.f, 0.f});
    BuildingPartedCollision* second = w.Building("Second", 5, 1, {30.f, 0.f, 0.f});
    auto* parcel = w.world.scene().CreateObject("Parcel")->AddComponent<DemolishParcel>();
    parcel->buildingList = {first, second};
    // Both buildings name step 0 and the parcel step 1, so the move from hint 1 to hint 2 can come
    // from the parcel alone.
    TutorialRig::Track(first->gameObject(), 0);
    TutorialRig::Track(second->gameObject(), 0);
    TutorialRig::Track(parcel->gameObject(), 1);
    w.world.Step();
    parcel->Initialize("L");

    Collapse(first);
    EXPECT_EQ(tutorial.Shown(), 1);
    Collapse(second);
    EXPECT_EQ(tutorial.Shown(), 2) << "the second collapse's own step is past; the cleared parcel passes";
}

// Only the unit that shows the last part passes the step: not a building restored complete, and not
// one without parts completing on its first unit.
TEST(TutorialHooks, APartBuiltBuildingPassesItsStepWhenItsLastPartIsPoured) {
    test::ModesRig rig;
    TutorialRig tutorial(rig.scene(), 2);
    TargetBuildingParted* empty = rig.Building(0, 1, 10.f);
    TargetBuildingParted* restored = rig.Building(2, 1, 20.f);
    TargetBuildingParted* poured = rig.Building(2, 1, 30.f);
    // All three name step 0, so a wrong pass by the empty or the restored building would already
    // show hint 1 before the last one is poured.
    for (auto* building : {empty, restored, poured}) TutorialRig::Track(building->gameObject(), 0);
    rig.world.Step();

    empty->SetPart();
    EXPECT_TRUE(empty->IsCompleted);
    restored->LoadAndBuild(2);
    EXPECT_TRUE(restored->IsCompleted);
    // One part of two: the building is unfinished and the step stays.
    poured->SetPart();
    EXPECT_EQ(tutorial.Shown(), 0);
    poured->SetPart();
    EXPECT_EQ(tutorial.Shown(), 1);
}

// A site and a factory pad pass their steps when completed in play, never when their saves complete them.
TEST(TutorialHooks, ASiteAndAFactoryPadPassTheirStepsInPlayOnly) {
    test::ItemsWorld w;
    wy::Scene& s = w.world.scene();
    TutorialRig tutorial(s, 3);
    // Both saves are already complete: one brick for a site that needs 1, and 2 gold for a pad
    // that needs 2. They must be stored before Load and Initialize read them.
    wy::Prefs::SetInt("L_Donecurrent_bricks", 1);
    wy::Prefs::SetInt("PaidPad_CurrentGold", 2);
    test::Site done(s, "L", "Done");
    test::Site site(s, "L", "Site");
    test::Factory paidFactory(s, "Paid"), newFactory(s, "New", wy::Vec3(10.f, 0.f, 20.f));
    auto pad = [&](const std::string& name, FactoryScript* factory, int step) {
        auto* area = s.CreateObject(name)->AddComponent<BaseBuildArea>();
        // The saved gold is found under this name followed by _CurrentGold, so it has to match the
        // key written above.
        area->BUILD_AREA_NAME = name;
        area->linkedFactory = factory;
        area->goldNeeded = 2;
        TutorialRig::Track(area->gameObject(), step);
        return area;
    };
    BaseBuildArea* paid = pad("PaidPad", paidFactory.f, 1);
    BaseBuildArea* bought = pad("NewPad", newFactory.f, 1);
    TutorialRig::Track(done.object, 0);
    TutorialRig::Track(site.object, 0);
    w.world.Step();

    done.Needs(1).Load();
    paid->Initialize();
    EXPECT_TRUE(done.area->completed());
    EXPECT_FALSE(paid->needGold);
    // Had the two loads passed their steps, 0 and then 1, hint 2 would be showing.
    EXPECT_EQ(tutorial.Shown(), 0);

    site.Needs(1).Load();
    site.area->ReceiveBrick();
    site.area->UpdateVisualCounts(CollectibleType::Brick);
    EXPECT_EQ(tutorial.Shown(), 1);
    bought->Initialize();
    // The first of two gold pieces leaves the pad incomplete, so hint 1 stays until the second.
    bought->ReceiveGold();
    EXPECT_EQ(tutorial.Shown(), 1);
    bought->ReceiveGold();
    EXPECT_EQ(tutorial.Shown(), 2);
}

}  // namespace
}  // namespace game
