/*
 * Hands out reusable material items without a separate record of the taken ones: whether an item
 * is active decides it. Requests by name and by kind both end in GetFromPool, which searches that
 * kind's list from the front and turns to CreateItem when a slot is dead or nothing is free. Fill
 * stocks lists in advance through the same CreateItem, and kPools lets one routine serve five
 * separate pairs of fields. Initialize starts the stocked lists afresh, so it belongs before the
 * first item is taken.
 */
#include "game/core/PoolManager.h"

#include <string>

#include "game/items/Collectible.h"
#include "game/items/MaterialTable.h"
#include "platform/content/Template.h"
#include "platform/core/Log.h"
#include "platform/scene/Scene.h"

namespace game {

namespace {
std::string KindName(CollectibleType kind) {
    return std::string(MaterialName(kind));
}
}  // namespace

// Holds member pointers instead of references, so one constant table serves any instance: for
// Gold, this->*kPools[kind].pool is the goldPool of the manager that asks. A new kind needs two
// fields and a row here.
constinit const MaterialTable<PoolManager::PoolFields> PoolManager::kPools{
    {CollectibleType::Brick, {&PoolManager::brickInstance, &PoolManager::brickPool}},
    {CollectibleType::Cement, {&PoolManager::cementInstance, &PoolManager::cementPool}},
    {CollectibleType::Grass, {&PoolManager::grassInstance, &PoolManager::grassPool}},
    {CollectibleType::Gold, {&PoolManager::goldInstance, &PoolManager::goldPool}},
    {CollectibleType::Wood, {&PoolManager::woodInstance, &PoolManager::woodPool}}};

void PoolManager::Initialize() {
    FillGrassPool();
    FillGoldPool();
    FillBrickPool();
    FillCementPool();
}

void PoolManager::FillGrassPool() {
    Fill(CollectibleType::Grass);
}
void PoolManager::FillGoldPool() {
    Fill(CollectibleType::Gold);
}
void PoolManager::FillBrickPool() {
    Fill(CollectibleType::Brick);
}
void PoolManager::FillCementPool() {
    Fill(CollectibleType::Cement);
}
// Kept for symmetry; the wood pool grows only by taking.
void PoolManager::FillWoodPool() {
    Fill(CollectibleType::Wood);
}

void PoolManager::Fill(CollectibleType kind) {
    std::vector<wy::Ref<wy::GameObject>>& pool = this->*kPools[kind].pool;
    // Only the references go; objects listed before are not destroyed here, and this pool no
    // longer hands them out.
    pool = {};
    // With poolCount at zero or below the list stays empty, and GetFromPool then makes items one
    // at a time on demand.
    for (int i = 0; i < poolCount; ++i) {
        wy::GameObject* item = CreateItem(kind);
        item->SetActive(false);
        pool.emplace_back(item);
    }
}

wy::GameObject* PoolManager::GetBrickFromPool() {
    return GetFromPool(CollectibleType::Brick);
}
wy::GameObject* PoolManager::GetCementFromPool() {
    return GetFromPool(CollectibleType::Cement);
}
wy::GameObject* PoolManager::GetGrassFromPool() {
    return GetFromPool(CollectibleType::Grass);
}
wy::GameObject* PoolManager::GetGoldFromPool() {
    return GetFromPool(CollectibleType::Gold);
}
wy::GameObject* PoolManager::GetWoodFromPool() {
    return GetFromPool(CollectibleType::Wood);
}

wy::GameObject* PoolManager::GetFromPool(CollectibleType kind) {
    std::vector<wy::Ref<wy::GameObject>>& pool = this->*kPools[kind].pool;
    wy::GameObject* item = nullptr;
    for (auto& entry : pool) {
        if (!entry) {
            // Destroyed by someone else: a fresh copy takes its slot so the pool never hands out a dead item.
            entry = CreateItem(kind);
            item = entry.get();
            break;
        }
        // Looks at the whole hierarchy, so an item also counts as free when an object above it is
        // hidden. With three items shown, shown and hidden, the third is returned; with all three
        // shown, a fourth is appended below.
        if (!entry->activeInHierarchy()) {
            item = entry.get();
            break;
        }
    }
    if (!item) {
        item = CreateItem(kind);
        pool.emplace_back(item);
    }
    // A grass item keeps the scale its last use left it with.
    if (kind != CollectibleType::Grass) item->transform()->SetLocalScale(wy::Vec3(1.f));
    item->SetActive(true);
    if (kind == CollectibleType::Gold)
        if (auto* collectible = item->GetComponent<Collectible>()) collectible->DisableCollider();
    return item;
}

wy::GameObject* PoolManager::CreateItem(CollectibleType kind) {
    const wy::TemplateRef& source = this->*kPools[kind].source;
    wy::Transform* parent = poolParent.get();
    // A template that does not load and a copy that cannot be made both fall through to the bare
    // item at the end, which is why callers need no null check.
    if (auto loaded = source.Get()) {
        if (wy::GameObject* item = scene()->Instantiate(*loaded, parent)) {
            // A pool hands out items of its own kind; a template authored otherwise is named once.
            auto* collectible = item->GetComponent<Collectible>();
            if (!collectible) {
                wy::Log::ErrorOnce(std::string("PoolManager.noCollectible.") + KindName(kind),
                                   "PoolManager: the " + KindName(kind) + " template \"" + source.path() +
                                       "\" has no Collectible; one is added to each copy");
                collectible = item->AddComponent<Collectible>();
            }
            // A Collectible added just above passes through here too, so it leaves with the pool's
            // kind whatever type it started with.
            if (collectible->type != kind) {
                wy::Log::ErrorOnce(std::string("PoolManager.kind.") + KindName(kind),
                                   "PoolManager: the " + KindName(kind) + " template \"" + source.path() +
                                       "\" makes items of another kind; its copies are " + KindName(kind));
                collectible->type = kind;
            }
            return item;
        }
    }
    // The kind is part of the log key, so a failure in one pool does not silence the report about
    // another.
    wy::Log::ErrorOnce(std::string("PoolManager.template.") + KindName(kind),
                       std::string("PoolManager \"") + gameObject()->name + "\": the " + KindName(kind) +
                           " template \"" + source.path() + "\" did not load; its pool hands out bare items");
    wy::GameObject* item = scene()->CreateObject(KindName(kind) + "Item", parent);
    item->tag = "Collectible";
    item->AddComponent<Collectible>()->type = kind;
    return item;
}

}  // namespace game
