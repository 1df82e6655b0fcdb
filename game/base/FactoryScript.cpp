/*
 * Turns stashed bricks into collectibles from the pool. Update decides whether production may run
 * and LateUpdate acts on it, sending a brick through MaterialInput, MaterialOutput and
 * PlaceProduct, each started by the end of the previous tween or directly when there is nothing to
 * animate. Stash, depot and level are written to Prefs as they change, and LoadFactory rebuilds
 * the factory from them. Initialize has to run first: until then Update does not work out
 * IsProducting.
 */
#include "game/base/FactoryScript.h"

#include <string>

#include "game/base/BaseHub.h"
#include "game/base/FactoryUpgradePoint.h"
#include "game/base/NavObstacles.h"
#include "game/base/ProducedRow.h"
#include "game/core/GameManager.h"
#include "game/core/PoolManager.h"
#include "game/services/Analytics.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/prefs/Prefs.h"
#include "platform/tween/Tween.h"

namespace game {

WY_COMPONENT_FIELDS(FactoryScript, FACTORYNAME, factoryLevelPrefKey, stashedItemCountPrefsKey,
                    producedItemCountPrefsKey, collectibleType, MaterialInputs, MaterialOutputs, Golds,
                    Grasses, Cements, Woods, upgradePoint, upgradePointHolder, upgradeCostList, factoryLevel,
                    factoryUpgradePointEnableLevel, bant1, bant2, bant1Mat, bant2Mat, receiveParticle,
                    generatedMaterials, MaterialGivenCounter, MaterialOutputCounter, GiveTimeCounter,
                    GiveFrequence, buildingCapacity, factoryLit, stashText, IsProducting, TransformTweenSpeed,
                    InputTransform, FirstTransform, OutputTransform, GoldObject, GrassObject, CementObject,
                    WoodObject, OutputObject, SortOutputTransforms, SortCounter, produceSpeedIncrease,
                    defaultDepotCapacity, depotCapacity, depotCapacityIncrease, maxDepotCapacity,
                    defaultStashCapacity, stashCapacity, currentStashCount, stashCapacityIncrease,
                    _openLitStarted, generatedMaterialCount, _factoryInitialized, _offsetX, tile,
                    _bricksOnBelts)

namespace {
// Can return null, so LoadFactory and PlaceProduct both test the result before taking an object.
PoolManager* Pools() {
    if (GameManager::instance && GameManager::instance->poolManager)
        return GameManager::instance->poolManager.get();
    wy::Log::ErrorOnce("FactoryScript.noPools",
                       "FactoryScript: no game manager with a pool manager; nothing is made");
    return nullptr;
}

void Append(std::vector<wy::Ref<wy::GameObject>>& to, const std::vector<wy::Ref<wy::GameObject>>& from) {
    to.insert(to.end(), from.begin(), from.end());
}
}  // namespace

void FactoryScript::Initialize() {
    generatedMaterials = {};
    // Starts full, so a factory that loads with bricks and depot room gives its first one without
    // waiting; an idle LateUpdate sets it back to 0.
    GiveTimeCounter = GiveFrequence;
    // Adds the material's visuals behind those already in MaterialOutputs; MaterialOutput and
    // PlaceProduct cycle through the joined list.
    switch (collectibleType) {
        case CollectibleType::Cement:
            Append(MaterialOutputs, Cements);
            OutputObject = CementObject;
            break;
        case CollectibleType::Grass:
            Append(MaterialOutputs, Grasses);
            OutputObject = GrassObject;
            break;
        case CollectibleType::Gold:
            Append(MaterialOutputs, Golds);
            OutputObject = GoldObject;
            break;
        case CollectibleType::Wood:
            Append(MaterialOutputs, Woods);
            OutputObject = WoodObject;
            break;
        case CollectibleType::Brick:
            wy::Log::Error("FactoryScript \"" + FACTORYNAME + "\": collectibleType Brick is not a product");
            break;
    }
    // StashArea::CheckNeeds reads this too: from here on the factory can take bricks.
    _factoryInitialized = true;
    // Grown to full size: from now on the vehicle drives round it.
    UpdateNavigationUnder(*gameObject());
    FactoryLevelCheck();
    LoadFactory();
}

void FactoryScript::LoadFactory() {
    // All three keys hang on FACTORYNAME, so each factory needs its own name or two would share
    // one save.
    factoryLevelPrefKey = FACTORYNAME + "_level";
    stashedItemCountPrefsKey = FACTORYNAME + "_stashed";
    producedItemCountPrefsKey = FACTORYNAME + "_produced";
    if (wy::Prefs::HasKey(factoryLevelPrefKey)) {
        factoryLevel = wy::Prefs::GetInt(factoryLevelPrefKey);
    } else {
        factoryLevel = 0;
        wy::Prefs::SetInt(factoryLevelPrefKey, 0);
    }
    generatedMaterialCount = wy::Prefs::GetInt(producedItemCountPrefsKey);
    SortCounter = 0;
    PoolManager* pools = Pools();
    for (int i = 0; pools && i < generatedMaterialCount; ++i) {
        // Each saved product is taken from the pool again and laid straight on its point, with no
        // tween, so its collider can go on at once.
        wy::GameObject* object = pools->GetFromPool(collectibleType);
        if (wy::Transform* point =
                base::RowPoint(SortOutputTransforms, SortCounter, "FactoryScript " + FACTORYNAME))
            object->transform()->SetPosition(point->position());
        auto* item = object->GetComponent<Collectible>();
        // An object without a Collectible does not advance SortCounter, so the next one takes the
        // same point and the row keeps matching generatedMaterials.
        if (!item) continue;
        item->linkedFactory = this;
        item->EnableCollider();
        generatedMaterials.emplace_back(item);
        ++SortCounter;
    }
    // Bricks that were on the belts at the last save come back as stash: 5 stashed and 2 on belts
    // were saved as 7, so 7 load here and the belts start at 0.
    currentStashCount = wy::Prefs::GetInt(stashedItemCountPrefsKey);
    _bricksOnBelts = 0;
    CalculateCapacities();
    // Needs factoryLevel loaded, because the pad asks this factory for its level and cost straight
    // away.
    if (upgradePoint) upgradePoint->Initialize(this);
    UpdateStashText();
}

// Worked out from the level each time and not saved, so it must run after every change of
// factoryLevel. With a default of 10 and an increase of 5, level 2 gives 20.
void FactoryScript::CalculateCapacities() {
    stashCapacity = defaultStashCapacity + factoryLevel * stashCapacityIncrease;
    depotCapacity = defaultDepotCapacity + factoryLevel * depotCapacityIncrease;
}

// The pad's holder shows from the enable level itself onwards, not from the one after it.
void FactoryScript::FactoryLevelCheck() {
    if (upgradePointHolder)
        upgradePointHolder->SetActive(base::CurrentLevelIndex() >= factoryUpgradePointEnableLevel);
}

void FactoryScript::Update() {
    // A full depot stops production; RemoveFromList shortens the list, which lets it start again.
    if (_factoryInitialized)
        IsProducting = currentStashCount >= 1 && int(generatedMaterials.size()) < depotCapacity;
    if (tile) {
        // The offset grows only while tile is set, so a stopped belt later goes on from where it
        // stood. One second of running shifts the texture by -0.6.
        _offsetX += wy::Time::deltaTime();
        for (auto* belt : {bant1.get(), bant2.get()})
            if (belt) belt->material()->SetTextureOffset(wy::Vec2(_offsetX * -0.6f, 0.f));
    }
}

void FactoryScript::LateUpdate() {
    if (!IsProducting) {
        // Idle time does not count towards the next brick: with a GiveFrequence of 2, production
        // that resumes waits the full 2 seconds.
        GiveTimeCounter = 0.f;
        return;
    }
    tile = true;
    GiveTimeCounter += wy::Time::deltaTime();
    if (GiveTimeCounter >= GiveFrequence && currentStashCount >= 1) {
        // The brick moves from one counter to the other, so the saved sum stays the same: 5 + 0
        // becomes 4 + 1. Both counters must change before MaterialInput, which without visuals or
        // transforms can run through to PlaceProduct within the same call.
        --currentStashCount;
        ++_bricksOnBelts;
        SaveStashKey();
        UpdateStashText();
        MaterialInput();
        GiveTimeCounter = 0.f;
    }
}

void FactoryScript::SaveStashKey() {
    wy::Prefs::SetInt(stashedItemCountPrefsKey, currentStashCount + _bricksOnBelts);
}

void FactoryScript::MaterialInput() {
    if (MaterialInputs.empty()) {
        // Nothing to show on the input belt: the brick goes straight on to the output belt.
        MaterialOutput();
        return;
    }
    wy::GameObject* visual = MaterialInputs[size_t(MaterialGivenCounter) % MaterialInputs.size()].get();
    // Visuals are used in turn: with three of them, counter 2 shows the last one and wraps to 0.
    MaterialGivenCounter = (MaterialGivenCounter + 1) % int(MaterialInputs.size());
    wy::Ref<FactoryScript> self = this;
    // Runs when the tween ends, so it checks that the factory is still there.
    auto next = [self] {
        if (self) self->MaterialOutput();
    };
    // A missing visual or transform skips only the animation; the brick still moves on to the
    // output step.
    if (!visual || !FirstTransform || !InputTransform) {
        next();
        return;
    }
    visual->transform()->SetPosition(FirstTransform->position());
    visual->SetActive(true);
    wy::tween::Move(visual, InputTransform->position(), TransformTweenSpeed)
        .SetEase(wy::Ease::Linear)
        .LinkTo(gameObject())
        .OnComplete(next);
}

void FactoryScript::MaterialOutput() {
    wy::Ref<FactoryScript> self = this;
    auto place = [self] {
        if (self) self->PlaceProduct();
    };
    // MaterialOutputCounter is read here but not advanced: PlaceProduct uses it to hide the visual
    // and then steps it.
    wy::GameObject* visual =
        MaterialOutputs.empty()
            ? nullptr
            : MaterialOutputs[size_t(MaterialOutputCounter) % MaterialOutputs.size()].get();
    if (!visual || !InputTransform || !OutputTransform) {
        place();
        return;
    }
    visual->transform()->SetPosition(InputTransform->position());
    visual->SetActive(true);
    wy::tween::Move(visual, OutputTransform->position(), TransformTweenSpeed)
        .SetEase(wy::Ease::Linear)
        .LinkTo(gameObject())
        .OnComplete(place);
}

// Last step of a brick's way: hides the belt visual, takes the brick off the belt count and slides
// a pooled product from the output to its place in the depot.
void FactoryScript::PlaceProduct() {
    if (!MaterialOutputs.empty()) {
        const size_t index = size_t(MaterialOutputCounter) % MaterialOutputs.size();
        if (MaterialOutputs[index]) MaterialOutputs[index]->SetActive(false);
        MaterialOutputCounter = int((index + 1) % MaterialOutputs.size());
    }
    // Done before the early returns below, so each SaveStashKey in this method writes the sum
    // without this brick.
    if (_bricksOnBelts > 0) --_bricksOnBelts;
    PoolManager* pools = Pools();
    if (!pools) {
        SaveStashKey();
        return;
    }
    wy::GameObject* object = pools->GetFromPool(collectibleType);
    if (OutputTransform) {
        object->transform()->SetPosition(OutputTransform->position());
        object->transform()->SetRotation(OutputTransform->rotation());
    }
    // A pooled object may still carry the scale and pose of its last use.
    object->transform()->SetLocalScale(wy::Vec3(1.f));
    auto* item = object->GetComponent<Collectible>();
    if (!item) {
        SaveStashKey();
        return;
    }
    item->linkedFactory = this;
    // Off while the product slides to its point; the end of the tween turns it on.
    item->DisableCollider();
    wy::Ref<Collectible> placed = item;
    wy::Ref<FactoryScript> self = this;
    // SortCounter is the index of the next free point: with items on points 0 to 3 it is 4. It
    // goes up only after the point has been looked up.
    if (wy::Transform* point =
            base::RowPoint(SortOutputTransforms, SortCounter, "FactoryScript " + FACTORYNAME))
        wy::tween::Move(object, point->position(), 0.5f).SetEase(wy::Ease::Linear).OnComplete([placed, self] {
            if (placed) placed->EnableCollider();
            if (!self) return;
            // Restarts the wait, so a product landing within the 1.5 seconds puts off the stop of
            // the belts.
            self->CancelInvoke(&FactoryScript::LateEndTiling);
            self->Invoke(&FactoryScript::LateEndTiling, 1.5f);
        });
    generatedMaterials.emplace_back(item);
    ++SortCounter;
    // The product is counted before the brick leaves the stash key: a close in between keeps both.
    wy::Prefs::SetInt(producedItemCountPrefsKey, int(generatedMaterials.size()));
    SaveStashKey();
    UpdateStashText();
}

void FactoryScript::LateEndTiling() {
    // Does not hold while the factory produces: LateUpdate sets tile again on its next producing
    // pass.
    tile = false;
}

// Closes the gap a collected item leaves. Taking item 1 out of four moves items 2 and 3 to points
// 1 and 2 and sets SortCounter to 3, where the next product goes.
void FactoryScript::RemoveFromList(Collectible* collectedCollectible) {
    base::RemoveFromRow(generatedMaterials, collectedCollectible, SortOutputTransforms,
                        "FactoryScript " + FACTORYNAME);
    SortCounter = int(generatedMaterials.size());
    wy::Prefs::SetInt(producedItemCountPrefsKey, int(generatedMaterials.size()));
}

// Adds the brick without testing for room; that test is in StashArea::CheckNeeds, which has to be
// asked first.
void FactoryScript::ReceiveBrickOnStash() {
    ++currentStashCount;
    if (receiveParticle) receiveParticle->Play();
    UpdateStashText();
    OpenLit();
    SaveStashKey();
    UpdateStashText();
}

void FactoryScript::UpdateStashText() {
    if (stashText) stashText->text = std::to_string(currentStashCount) + "/" + std::to_string(stashCapacity);
}

void FactoryScript::SaveStashCount() {
    SaveStashKey();
    UpdateStashText();
}

int FactoryScript::GetCurrentUpgradeCost() const {
    // The entry at factoryLevel is the price of the next level: with three costs, levels 0 to 2
    // have a price and level 3 gives -1.
    if (factoryLevel < 0 || size_t(factoryLevel) >= upgradeCostList.size()) return -1;
    return upgradeCostList[size_t(factoryLevel)];
}

void FactoryScript::UpgradeBuilding() {
    ++factoryLevel;
    wy::Prefs::SetInt(factoryLevelPrefKey, factoryLevel);
    CalculateCapacities();
    // Same bound as in GetCurrentUpgradeCost: the pad goes away at the level that has no next
    // price.
    if (size_t(factoryLevel) >= upgradeCostList.size() && upgradePoint)
        upgradePoint->gameObject()->SetActive(false);
    UpdateStashText();
    Analytics::SendDesignEvent("FactoryUpgraded:" + FACTORYNAME + ":" + "FactoryLevel_" +
                               std::to_string(factoryLevel));
}

float FactoryScript::LidWeight() const {
    return factoryLit ? factoryLit->GetBlendShapeWeight(0) : 0.f;
}

void FactoryScript::SetLidWeight(float weight) {
    if (factoryLit) factoryLit->SetBlendShapeWeight(0, weight);
}

void FactoryScript::OpenLit() {
    // Comes with every brick, so the flag lets only the first one start the tween until CLoseLit
    // clears it.
    if (_openLitStarted) return;
    _openLitStarted = true;
    wy::Ref<FactoryScript> self = this;
    // Starts from the lid's present weight, so a half-closed lid opens from where it is. Weight
    // 100 is open and 0 is closed.
    wy::tween::To([self] { return self ? self->LidWeight() : 0.f; },
                  [self](float w) {
                      if (self) self->SetLidWeight(w);
                  },
                  100.f, 0.1f)
        .LinkTo(gameObject());
}

void FactoryScript::CLoseLit() {
    // Cleared at once, while the lid itself waits half a second and then takes 0.2 seconds to
    // close.
    _openLitStarted = false;
    StartRoutine(CloseLitRoutine());
}

wy::Routine FactoryScript::CloseLitRoutine() {
    co_await wy::Seconds(0.5f);
    wy::Ref<FactoryScript> self = this;
    wy::tween::To([self] { return self ? self->LidWeight() : 0.f; },
                  [self](float w) {
                      if (self) self->SetLidWeight(w);
                  },
                  0.f, 0.2f)
        .LinkTo(gameObject());
}

}  // namespace game
