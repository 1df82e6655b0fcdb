/*
 * Tracks what the vehicle holds and moves it to receivers. A carried material exists three times
 * over, as a member count, a saved value and item objects in a list whose end is the top of the
 * stack, and each operation has to keep these in step. Collecting appends an item and sends it to
 * the next free point; spending removes one, credits the receiver and sends the item flying there.
 * Initialize sets the capacity before rebuilding the stack from the save. The spending methods act
 * on the interacted receiver references, which must be set beforehand. Gold is paid from its
 * number, with a pooled coin as the visible part.
 */
#include "game/items/StackControl.h"

#include <algorithm>
#include <string>

#include "game/core/GameManager.h"
#include "game/core/Level.h"
#include "game/core/LevelManager.h"
#include "game/core/PoolManager.h"
#include "game/core/SavedValues.h"
#include "game/core/Sounds.h"
#include "game/items/MaterialTable.h"
#include "game/vehicle/CameraFollow.h"
#include "platform/core/Assert.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/prefs/Prefs.h"
#include "platform/scene/GameObject.h"

namespace game {

namespace {

// Returns null after logging once when there is no pool manager, so callers have to test the
// result before asking for items.
PoolManager* Pools() {
    if (GameManager::instance && GameManager::instance->poolManager)
        return GameManager::instance->poolManager.get();
    wy::Log::ErrorOnce("StackControl.noPools",
                       "StackControl: no game manager with a pool manager; no items are made");
    return nullptr;
}

CameraFollow* Camera() {
    return GameManager::instance ? GameManager::instance->cameraFollow.get() : nullptr;
}

// The level being played, which owns what falls on its ground.
Level* PlayedLevel() {
    LevelManager* manager = GameManager::instance ? GameManager::instance->levelManager.get() : nullptr;
    return manager ? manager->playedLevel() : nullptr;
}

void SetLabel(const wy::Ref<wy::UIText>& label, int value) {
    if (label) label->text = std::to_string(value);
}

}  // namespace

// Ties each kind to its count, save key, label and camera call, so the code below can loop over
// kinds instead of branching. The keys are held by address and their text is read when used. Gold
// has no camera call, which is why SpendMaterial tests the pointer before calling it.
constinit const MaterialTable<StackControl::MaterialFields> StackControl::kMaterials{
    {CollectibleType::Brick,
     {&StackControl::brickCount, &kBrickCountKey, &StackControl::brickText, &CameraFollow::SetTargetToDrill}},
    {CollectibleType::Cement,
     {&StackControl::cementCount, &kCementCountKey, &StackControl::cementText,
      &CameraFollow::SetTargetToCementBuildPoint}},
    {CollectibleType::Grass,
     {&StackControl::grassCount, &kGrassCountKey, &StackControl::grassText,
      &CameraFollow::SetTargetToGrassBuildPoint}},
    {CollectibleType::Gold, {&StackControl::goldCount, &kGoldCountKey, &StackControl::goldText, nullptr}},
    {CollectibleType::Wood,
     {&StackControl::woodCount, &kWoodCountKey, &StackControl::woodText,
      &CameraFollow::SetTargetToWoodBuildPoint}}};

void StackControl::SetBrickCount(int value) {
    SetCount(CollectibleType::Brick, value);
}
void StackControl::SetCementCount(int value) {
    SetCount(CollectibleType::Cement, value);
}
void StackControl::SetGoldCount(int value) {
    SetCount(CollectibleType::Gold, value);
}
void StackControl::SetGrassCount(int value) {
    SetCount(CollectibleType::Grass, value);
}
void StackControl::SetWoodCount(int value) {
    SetCount(CollectibleType::Wood, value);
}

int StackControl::Count(CollectibleType kind) const {
    return this->*kMaterials[kind].count;
}

// Changes the member and the saved value together, so neither is written alone. It does not touch
// the labels, the item list or the next free index; the caller brings those up to date. The value
// is stored as given, without a range check.
void StackControl::SetCount(CollectibleType kind, int value) {
    this->*kMaterials[kind].count = value;
    wy::Prefs::SetInt(*kMaterials[kind].countKey, value);
}

void StackControl::Update() {
    // Development key: the gold counter shows the new amount at once.
    if (wy::Input::KeyDown(wy::Key::G)) {
        SetGoldCount(goldCount + 35);
        UpdateInventoryTexts();
    }
}

void StackControl::Initialize() {
    // LoadMaterials appends to this list, so it has to start empty or the items would outnumber
    // the counts.
    collectedItems = {};
    const int level = saved::ReadInt(kUpgradeCenterLevelKey, 0, saved::kMaxUpgradeLevel);
    // Worked out in 64 bits and clamped before narrowing, so large settings cannot overflow an
    // int. For example, a default of 20 and an increase of 10 give 50 at level 3.
    const int64_t capacity = int64_t(defaultStackCapacity) + int64_t(level) * stackCapacityIncrease;
    currentStackCapacity = int(std::clamp<int64_t>(capacity, 0, saved::kMaxInt));
    LoadMaterials();
}

void StackControl::LoadMaterials() {
    // The stack never carries more than its capacity: saved counts beyond it are cut, in material order.
    int room = currentStackCapacity;
    // Each kind takes what room the earlier ones left. With a capacity of 10 and saved counts of 6
    // bricks and 7 cement, 4 cement remain and grass and wood get 0. SetCount writes the reduced
    // numbers back to the save.
    for (CollectibleType kind : kAllMaterials) {
        const std::string& key = *kMaterials[kind].countKey;
        if (kind == CollectibleType::Gold) {
            SetCount(kind, saved::ReadInt(key, 0, saved::kMaxGold));  // gold is only a number
            continue;
        }
        const int count = saved::ReadInt(key, 0, room);
        room -= count;
        SetCount(kind, count);
    }

    // During the rebuild this is the point for the next item, rising by one for each object
    // placed.
    _currentStackIndex = 0;
    PoolManager* pools = Pools();
    // Rebuilt by kind from the counts, whatever order the items had; gold is only a number.
    for (CollectibleType kind : kCarriedMaterials) {
        // Without pools the counts still load and no objects are made.
        for (int i = 0; pools && i < Count(kind); ++i) {
            wy::GameObject* object = pools->GetFromPool(kind);
            object->transform()->SetParent(stackParent.get(), true);
            auto* item = object->GetComponent<Collectible>();
            // A restored item is placed without a flight, so its volume has to be switched off
            // here to keep the pick-up trigger from collecting it again.
            if (item) item->DisableCollider();
            if (wy::Transform* point = StackPoint(_currentStackIndex))
                object->transform()->SetPosition(point->position());
            else
                wy::Log::ErrorOnce(
                    "StackControl.restoreNoPoint",
                    "StackControl: too few stack points for the restored stack; the extra items "
                    "stay where the pool left them");
            ++_currentStackIndex;
            if (item) {
                collectedItems.emplace_back(item);
            } else {
                wy::Log::ErrorOnce("StackControl.restoreNoCollectible",
                                   "StackControl: a pooled item \"" + object->name + "\" has no Collectible");
                // Without the component the object cannot be tracked or spent, so it is hidden
                // rather than left on the stack.
                object->SetActive(false);
            }
        }
    }
    CalculateLastIndex();
    UpdateInventoryTexts();
}

// The rule behind the assertions: for each carried kind, the list holds as many items as the count
// says. Entries whose reference has gone null are not counted, so a destroyed item shows up as a
// mismatch.
bool StackControl::CountsMatchCarriedItems() const {
    for (CollectibleType kind : kCarriedMaterials) {
        const auto carried =
            std::count_if(collectedItems.begin(), collectedItems.end(),
                          [kind](const wy::Ref<Collectible>& item) { return item && item->type == kind; });
        if (carried != Count(kind)) return false;
    }
    return true;
}

// The next free point is the sum of the carried counts: 3 bricks and 2 cement give index 5, the
// sixth point. It has to run after counts change and before the next item is collected, or that
// item would fly to an occupied or too distant place.
void StackControl::CalculateLastIndex() {
    _currentStackIndex = 0;
    for (CollectibleType kind : kCarriedMaterials) _currentStackIndex += Count(kind);
}

// Gives null for an index outside the list as well as for an empty entry, so one null test covers
// both.
wy::Transform* StackControl::StackPoint(int index) const {
    if (index < 0 || size_t(index) >= stackPoints.size()) return nullptr;
    return stackPoints[size_t(index)].get();
}

wy::Transform* StackControl::GetCurrentStackTransform() const {
    return StackPoint(_currentStackIndex);
}

void StackControl::CollectObject(Collectible* collectible) {
    if (!collectible) return;
    if (int(collectedItems.size()) >= currentStackCapacity) {
        // Full: it falls or is pushed aside and can be picked up later.
        collectible->EnablePhysics();
        return;
    }
    // A brick lying on a level's ground leaves the level's saved list as it joins the count.
    wy::Prefs::Batch pickUp;
    if (Level* level = collectible->looseOnLevel.get()) level->PickUpLooseBrick(collectible);
    collectible->transform()->SetParent(stackParent.get(), true);
    // Uses the index from before this item is counted: with 4 items carried it is 4, the fifth
    // point. Updating the index earlier would leave a gap.
    collectible->GoToStackPosition(StackPoint(_currentStackIndex));
    sounds::PlayOn(*gameObject(), sounds::kPickup, 0.5f);
    collectedItems.emplace_back(collectible);
    SetCount(collectible->type, Count(collectible->type) + 1);
    pickUp.Commit();
    CalculateLastIndex();
    WY_ASSERT(CountsMatchCarriedItems(), "the stack's counts and its carried items disagree");
    UpdateInventoryTexts();
}

// Works like CollectObject with two differences: the item rises from a building instead of the
// ground, and a refused one is handed to the played level, which keeps it as a loose brick until
// CollectObject takes it off that list.
void StackControl::CollectFromBuilding(Collectible* collectible) {
    if (!collectible) return;
    if (int(collectedItems.size()) >= currentStackCapacity) {
        // Full: the brick falls to the level's ground, saved with it, to be picked up later.
        collectible->EnablePhysics();
        if (Level* level = PlayedLevel())
            level->AddLooseBrick(collectible);
        else
            wy::Log::ErrorOnce("StackControl.refusedNoLevel",
                               "StackControl: a refused brick fell with no level to keep it");
        return;
    }
    wy::Transform* point = StackPoint(_currentStackIndex);
    if (!point) wy::Log::Debug("<color=red>SENDING NULL REFERENCE</color>");
    collectible->transform()->SetParent(stackParent.get(), true);
    collectible->GoToStackPositionFromBuilding(point);
    sounds::PlayOn(*gameObject(), sounds::kPickup, 0.5f);
    collectedItems.emplace_back(collectible);
    SetCount(collectible->type, Count(collectible->type) + 1);
    CalculateLastIndex();
    WY_ASSERT(CountsMatchCarriedItems(), "the stack's counts and its carried items disagree");
    UpdateInventoryTexts();
}

// Changes the limit that the next collection is tested against. Carried items and counts stay as
// they are.
void StackControl::UpgradeStack(int level) {
    currentStackCapacity = defaultStackCapacity + level * stackCapacityIncrease;
}

void StackControl::UpdateInventoryTexts() {
    for (CollectibleType kind : kAllMaterials) SetLabel(this->*kMaterials[kind].label, Count(kind));
}

// Puts the item at list position j on stack point j, from the given index upwards; a negative
// index means the whole stack. Items beyond the last point are left where they are.
void StackControl::SortStack(int index) {
    for (size_t j = size_t(std::max(index, 0)); j < collectedItems.size(); ++j) {
        wy::Transform* point = StackPoint(int(j));
        if (collectedItems[j] && point) collectedItems[j]->transform()->SetPosition(point->position());
    }
}

// Searches from the end, the top of the stack. In a list of brick, cement, brick, wood, the
// topmost brick is at index 2. Returns -1 when the kind is not there.
int StackControl::TopmostOf(CollectibleType kind) const {
    for (int i = int(collectedItems.size()) - 1; i >= 0; --i)
        if (collectedItems[size_t(i)] && collectedItems[size_t(i)]->type == kind) return i;
    return -1;
}

// The index must be valid, as it is not checked here. The entry is removed even if its item is
// gone, in which case the result is null. Counts are left to the caller, as is closing the gap.
Collectible* StackControl::TakeFromStack(int index) {
    Collectible* item = collectedItems[size_t(index)].get();
    collectedItems.erase(collectedItems.begin() + index);
    if (item) item->transform()->SetParent(spentParent.get(), true);
    return item;
}

void StackControl::SpendingMaterial() {
    BuildArea* area = interactedBuildArea.get();
    if (!area) {
        // Stayed in before any enter was seen, or the site is gone: nothing to pay.
        wy::Log::ErrorOnce("StackControl.noBuildArea",
                           "StackControl: spending at a build area that was never entered");
        return;
    }
    // One of each material still needed, bricks first.
    for (CollectibleType kind : kSpendOrder)
        if (area->Needs(kind)) SpendMaterial(kind);
    // SpendMaterial leaves the next free index stale, so it is recomputed once after all the
    // payments, before the check.
    CalculateLastIndex();
    WY_ASSERT(CountsMatchCarriedItems(), "the stack's counts and its carried items disagree");
    UpdateInventoryTexts();
}

void StackControl::SpendBrick() {
    SpendMaterial(CollectibleType::Brick);
}
void StackControl::SpendCement() {
    SpendMaterial(CollectibleType::Cement);
}
void StackControl::SpendGrass() {
    SpendMaterial(CollectibleType::Grass);
}
void StackControl::SpendWood() {
    SpendMaterial(CollectibleType::Wood);
}

// Pays one unit of a kind to the entered site. The need is not tested here; SpendingMaterial asks
// the site first.
void StackControl::SpendMaterial(CollectibleType kind) {
    BuildArea* area = interactedBuildArea.get();
    if (!area) return;
    if (Count(kind) <= 0) {
        // Shows the player once where this material comes from.
        if (CameraFollow* camera = Camera())
            if (auto introduce = kMaterials[kind].introduceSource) (camera->*introduce)();
        UpdateInventoryTexts();
        return;
    }
    const int index = TopmostOf(kind);
    // If no such item is in the list, nothing is paid and the count stays.
    if (index >= 0) {
        // The stack's count and the site's go down and up together.
        wy::Prefs::Batch payment;
        SetCount(kind, Count(kind) - 1);
        area->Receive(kind);
        payment.Commit();
        // The site was credited above, so the flight is only the visible part. On landing the item
        // tells the site to update its shown counts.
        if (Collectible* item = TakeFromStack(index)) item->GoToBuildPosition(area);
    }
    // The items above the one that left drop by one place.
    SortStack(0);
    UpdateInventoryTexts();
}

// Moves one gold from the stack to a receiver through the given callback. Whether the receiver
// still wants gold must be settled by the caller. With no gold left, nothing is paid and the
// camera may be turned to the sell area instead.
void StackControl::PayGold(wy::Transform* target, const std::function<void()>& receiveGold,
                           bool introduceSellArea) {
    if (goldCount <= 0) {
        if (introduceSellArea)
            if (CameraFollow* camera = Camera()) camera->SetTargetToSellArea();
        UpdateInventoryTexts();
        return;
    }
    wy::Prefs::Batch payment;
    SetGoldCount(goldCount - 1);
    if (receiveGold) receiveGold();
    payment.Commit();
    // The payment is already committed, so a missing pool costs only the flying coin.
    if (PoolManager* pools = Pools()) {
        wy::GameObject* gold = pools->GetGoldFromPool();
        if (goldSpawnPoint) gold->transform()->SetPosition(goldSpawnPoint->position());
        // The last flag selects the upgrade point landing, which neither shrinks the coin nor
        // reports to a build area.
        if (auto* item = gold->GetComponent<Collectible>()) item->GoToSpendPosition(target, false, true);
    }
    UpdateInventoryTexts();
}

void StackControl::StashOneBrick(const std::function<bool()>& hasRoom,
                                 const std::function<void()>& receiveBrick, wy::Transform* stashTransform) {
    // Room is asked for before anything changes, and an empty room callback means no brick is
    // taken.
    if (brickCount > 0 && hasRoom && hasRoom()) {
        const int index = TopmostOf(CollectibleType::Brick);
        if (index >= 0) {
            wy::Prefs::Batch payment;
            SetBrickCount(brickCount - 1);
            if (receiveBrick) receiveBrick();
            payment.Commit();
            if (Collectible* item = TakeFromStack(index)) item->GoToStashPosition(stashTransform);
            // Only items above the gap have to move. If the brick at index 2 of 5 leaves, those at
            // 3 and 4 drop to 2 and 3.
            SortStack(index);
        }
    }
    CalculateLastIndex();
    WY_ASSERT(CountsMatchCarriedItems(), "the stack's counts and its carried items disagree");
    UpdateInventoryTexts();
}

// Sells whatever is on top, regardless of kind. Taking from the end leaves no gap, so the rest
// need no sorting. An entry whose item is gone is removed without a sale.
void StackControl::ExchangeTopItem(const std::function<void()>& receiveCollectible,
                                   wy::Transform* exchangeTarget) {
    if (!collectedItems.empty()) {
        Collectible* item = collectedItems.back().get();
        // A carried gold item is sold without touching the gold count.
        TakeFromStack(int(collectedItems.size()) - 1);
        if (item) {
            wy::Prefs::Batch sale;
            if (item->type != CollectibleType::Gold) SetCount(item->type, Count(item->type) - 1);
            if (receiveCollectible) receiveCollectible();
            sale.Commit();
            item->GoToExchangeTarget(exchangeTarget);
        }
    }
    CalculateLastIndex();
    WY_ASSERT(CountsMatchCarriedItems(), "the stack's counts and its carried items disagree");
}

void StackControl::SpendGoldBaseBuildArea() {
    BaseBuildArea* pad = interactedBaseBuildArea.get();
    if (!pad) return;
    // The callback holds a reference it can test, so a pad that has gone by then is skipped.
    wy::Ref<BaseBuildArea> receiver = pad;
    PayGold(
        pad->collectibleTargetTransform.get(),
        [receiver] {
            if (receiver) receiver->ReceiveGold();
        },
        false);
}

// A fully upgraded point takes nothing: the vehicle keeps its gold on a pad that shows "MAX".
void StackControl::SpendGold() {
    FactoryUpgradePoint* point = interactedFactoryUpgradePoint.get();
    if (!point || !point->AcceptsGold()) return;
    wy::Ref<FactoryUpgradePoint> receiver = point;
    PayGold(
        point->goldSpendTransform.get(),
        [receiver] {
            if (receiver) receiver->ReceiveGold();
        },
        true);
}

void StackControl::SpendGoldDrillUpgrade() {
    DrillUpgradePoint* point = interactedDrillUpgradePoint.get();
    // Asked on each call, before PayGold, so a finished point costs the player nothing.
    if (!point || !point->AcceptsGold()) return;
    wy::Ref<DrillUpgradePoint> receiver = point;
    PayGold(
        point->goldSpendTransform.get(),
        [receiver] {
            if (receiver) receiver->ReceiveGold();
        },
        false);
}

// Can run several times in one step. Since acceptance is asked again each time, a point that
// becomes full at the third call takes nothing at the fourth and fifth.
void StackControl::SpendGoldUpgrade() {
    UpgradeCenterUpgradePoint* point = interactedUpgradeCenterUpgradePoint.get();
    if (!point || !point->AcceptsGold()) return;
    wy::Ref<UpgradeCenterUpgradePoint> receiver = point;
    PayGold(
        point->goldSpendTransform.get(),
        [receiver] {
            if (receiver) receiver->ReceiveGold();
        },
        false);
}

void StackControl::StashBrick() {
    StashArea* stash = interactedStashArea.get();
    if (!stash) return;
    wy::Ref<StashArea> receiver = stash;
    // The stash decides whether there is room, while the factory linked to it receives the brick.
    StashOneBrick([receiver] { return receiver && receiver->CheckNeeds(); },
                  [receiver] {
                      if (receiver && receiver->linkedFactory) receiver->linkedFactory->ReceiveBrickOnStash();
                  },
                  stash->stashTransform.get());
}

void StackControl::SpendCollectableOnExchange() {
    ExchangeArea* exchange = interactedExchangeArea.get();
    if (!exchange) {
        CalculateLastIndex();
        return;
    }
    wy::Ref<ExchangeArea> receiver = exchange;
    ExchangeTopItem(
        [receiver] {
            if (receiver) receiver->ReceiveCollectible();
        },
        exchange->spendTargetTransform.get());
}

// Acts on the stash entered last, whose reference stays set after leaving.
void StackControl::StashingEnded() {
    if (interactedStashArea && interactedStashArea->linkedFactory)
        interactedStashArea->linkedFactory->CLoseLit();
}

void StackControl::SpendingGoldForFactoryPurchase() {
    // Each call pays at most one gold and checks again. With 3 gold left, three calls pay and the
    // last two only refresh the labels.
    for (int i = 0; i < 5; ++i) SpendGoldBaseBuildArea();
}
void StackControl::SpendingGoldForFactoryUpgrade() {
    SpendGold();
}
void StackControl::SpendingGoldForDrillUpgrade() {
    SpendGoldDrillUpgrade();
}
void StackControl::SpendingGoldForUpgradeCenterUpgrade() {
    for (int i = 0; i < 5; ++i) SpendGoldUpgrade();
}
void StackControl::StashingBrick() {
    StashBrick();
}

}  // namespace game
