/*
 * Builds factories, drills and their upgrade pads out of bare scene objects, with small round
 * numbers from which the tests work out expected counts and times. The helpers for labels, rows of
 * points and pads serve both fixtures. The scene holds the objects and the structs keep plain
 * pointers to them, so a fixture is usable only while its scene and objects live. Nothing here
 * steps the world or calls Initialize: a test does that once it has adjusted the fields and prefs.
 */
#pragma once
#include <string>
#include <vector>

#include "game/base/BaseBuildArea.h"
#include "game/base/DrillControl.h"
#include "game/base/DrillUpgradePoint.h"
#include "game/base/FactoryScript.h"
#include "game/base/FactoryUpgradePoint.h"
#include "game/base/StashArea.h"
#include "game/base/UpgradeCenter.h"
#include "game/base/UpgradeCenterUpgradePoint.h"
#include "items/ItemsWorld.h"
#include "platform/physics/BoxCollider.h"
#include "platform/scene/Scene.h"
#include "platform/ui/TextLabel.h"

namespace game::test {

// The label sits on a child object of its own, so its active state is separate from the parent's.
inline wy::TextLabel* LabelOn(wy::Scene& s, const std::string& name, wy::Transform* parent) {
    return s.CreateObject(name, parent)->AddComponent<wy::TextLabel>();
}

// Lays n points one unit apart along x. The origin is given in the same space as the owner's
// position, not relative to the owner: a factory at z = 20 passes z = 23 and gets spots at (0, 0,
// 23), (1, 0, 23) and so on.
inline std::vector<wy::Ref<wy::Transform>> Points(wy::Scene& s, const std::string& prefix, int n,
                                                  wy::Transform* parent, wy::Vec3 origin) {
    std::vector<wy::Ref<wy::Transform>> points;
    for (int i = 0; i < n; ++i) {
        wy::Transform* t = s.CreateObject(prefix + std::to_string(i), parent)->transform();
        t->SetPosition(origin + wy::Vec3(float(i), 0.f, 0.f));
        points.emplace_back(t);
    }
    return points;
}

// A pad of a kind with its counter, level label and counter holder.
template <class Point>
Point* MakePoint(wy::Scene& s, const std::string& name, const std::string& tag, wy::Vec3 at) {
    // The name serves both as the object's name and as UPGRADEPOINTNAME, so pads in one scene need
    // different names. Point can be any component that has the fields set below.
    wy::GameObject* object = s.CreateObject(name);
    object->tag = tag;
    object->transform()->SetPosition(at);
    auto* volume = object->AddComponent<wy::BoxCollider>();
    volume->isTrigger = true;
    volume->size = wy::Vec3(3.f);
    auto* point = object->AddComponent<Point>();
    point->UPGRADEPOINTNAME = name;
    point->goldSpendTransform = object->transform();
    point->levelText = LabelOn(s, "Level", object->transform());
    // The cost label hangs under the holder and the level label does not, so hiding the holder
    // leaves the level visible.
    point->costHolderObject = s.CreateObject("Holder", object->transform());
    point->costText = LabelOn(s, "Cost", point->costHolderObject->transform());
    return point;
}

// A factory of grass with one input and one output visual, a stash area, a level-0 depot of 3 and a
// stash of 4, taking a brick every second with belts of 0.25 s each.
struct Factory {
    // The name is also the prefix of the saved keys, such as "Farm_level", "Farm_stashed" and
    // "Farm_produced". Two factories with one name would share their saves, which a restart test
    // uses on purpose.
    explicit Factory(wy::Scene& s, const std::string& name = "Farm", wy::Vec3 at = wy::Vec3(0.f, 0.f, 20.f)) {
        object = s.CreateObject(name);
        object->transform()->SetPosition(at);
        f = object->AddComponent<FactoryScript>();
        f->FACTORYNAME = name;
        f->collectibleType = CollectibleType::Grass;
        f->MaterialInputs.emplace_back(s.CreateObject("In", object->transform()));
        f->Grasses.emplace_back(s.CreateObject("Out", object->transform()));
        f->FirstTransform = s.CreateObject("First", object->transform())->transform();
        f->InputTransform = s.CreateObject("Input", object->transform())->transform();
        f->OutputTransform = s.CreateObject("Output", object->transform())->transform();
        // Eight spots are enough for a depot at level 2, which holds 3 + 2 * 2 = 7.
        f->SortOutputTransforms = Points(s, "Spot", 8, object->transform(), at + wy::Vec3(0.f, 0.f, 3.f));
        f->GiveFrequence = 1.f;
        // A brick rides the input belt and then the output belt, 0.5 s in total, well inside the
        // one second between two bricks.
        f->TransformTweenSpeed = 0.25f;
        f->defaultDepotCapacity = 3;
        f->depotCapacityIncrease = 2;
        f->defaultStashCapacity = 4;
        f->stashCapacityIncrease = 3;
        f->upgradeCostList = {5, 10};
        f->stashText = LabelOn(s, "StashText", object->transform());
        // A root object rather than a child of the factory, so the pad moved under it below is not
        // part of the factory's hierarchy.
        f->upgradePointHolder = s.CreateObject("UpgradeHolder");
        point = MakePoint<FactoryUpgradePoint>(s, name + "Upgrade", "FactoryUpgradePoint",
                                               at + wy::Vec3(6.f, 0, 0));
        point->transform()->SetParent(f->upgradePointHolder->transform(), true);
        f->upgradePoint = point;

        wy::GameObject* stashObject = s.CreateObject("Stash", object->transform());
        stashObject->tag = "StashArea";
        auto* volume = stashObject->AddComponent<wy::BoxCollider>();
        volume->isTrigger = true;
        volume->size = wy::Vec3(3.f);
        stash = stashObject->AddComponent<StashArea>();
        stash->linkedFactory = f;
        stash->stashTransform = stashObject->transform();
    }

    wy::GameObject* object = nullptr;
    FactoryScript* f = nullptr;
    FactoryUpgradePoint* point = nullptr;
    StashArea* stash = nullptr;
};

// A drill making a brick every 3 s (0.5 s less a level, at least 1 s) on a pile of 4, 2 more a level.
struct Drill {
    // The drill's name is fixed and prefixes its saved keys, "Drill_level" and "Drill_produced",
    // so two drills in one scene would share them.
    explicit Drill(wy::Scene& s, wy::Vec3 at = wy::Vec3(0.f, 0.f, -20.f)) {
        object = s.CreateObject("Drill");
        object->transform()->SetPosition(at);
        d = object->AddComponent<DrillControl>();
        d->DRILLNAME = "Drill";
        d->debrisExtractionPoint = object->transform();
        d->debrisStackPoints = Points(s, "Pile", 12, object->transform(), at + wy::Vec3(0.f, 0.f, 3.f));
        d->defaultProduceTime = 3.f;
        d->produceTimeDecrease = 0.5f;
        // Reached at level 4, where 3 - 4 * 0.5 = 1. At level 5 the formula alone would give 0.5,
        // so that level shows the limit at work.
        d->minProduceTime = 1.f;
        d->defaultDepotCapacity = 4;
        d->depotCapacityIncrease = 2;
        // Five prices give levels 0 to 5; at level 5 no price is left and the cost is reported as
        // -1.
        d->upgradeCostList = {3, 3, 3, 3, 3};
        point =
            MakePoint<DrillUpgradePoint>(s, "DrillUpgrade", "DrillUpgradePoint", at + wy::Vec3(6.f, 0, 0));
        d->upgradePoint = point;
    }

    wy::GameObject* object = nullptr;
    DrillControl* d = nullptr;
    DrillUpgradePoint* point = nullptr;
};

}  // namespace game::test
