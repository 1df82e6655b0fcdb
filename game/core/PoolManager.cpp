#include "game/core/PoolManager.h"

#include <string>

#include "game/items/Collectible.h"
#include "platform/content/Template.h"
#include "platform/core/Log.h"
#include "platform/scene/Scene.h"

namespace game {

namespace {
const char* KindName(CollectibleType kind) {
    switch (kind) {
        case CollectibleType::Brick:
            return "Brick";
        case CollectibleType::Cement:
            return "Cement";
        case CollectibleType::Grass:
            return "Grass";
        case CollectibleType::Gold:
            return "Gold";
        case CollectibleType::Wood:
            return "Wood";
    }
    return "Item";
}
}  // namespace

void PoolManager::Initialize() {
    FillGrassPool();
    FillGoldPool();
    FillBrickPool();
    FillCementPool();
}

void PoolManager::FillGrassPool() {
    Fill(grassPool, grassInstance, CollectibleType::Grass);
}
void PoolManager::FillGoldPool() {
    Fill(goldPool, goldInstance, CollectibleType::Gold);
}
void PoolManager::FillBrickPool() {
    Fill(brickPool, brickInstance, CollectibleType::Brick);
}
void PoolManager::FillCementPool() {
    Fill(cementPool, cementInstance, CollectibleType::Cement);
}
// Kept for symmetry; the wood pool grows only by taking.
void PoolManager::FillWoodPool() {
    Fill(woodPool, woodInstance, CollectibleType::Wood);
}

void PoolManager::Fill(std::vector<wy::Ref<wy::GameObject>>& pool, const wy::TemplateRef& source,
                       CollectibleType kind) {
    pool = {};
    for (int i = 0; i < poolCount; ++i) {
        wy::GameObject* item = CreateItem(source, kind);
        item->SetActive(false);
        pool.emplace_back(item);
    }
}

wy::GameObject* PoolManager::GetBrickFromPool() {
    return Take(brickPool, brickInstance, CollectibleType::Brick);
}
wy::GameObject* PoolManager::GetCementFromPool() {
    return Take(cementPool, cementInstance, CollectibleType::Cement);
}
wy::GameObject* PoolManager::GetGrassFromPool() {
    return Take(grassPool, grassInstance, CollectibleType::Grass);
}
wy::GameObject* PoolManager::GetGoldFromPool() {
    return Take(goldPool, goldInstance, CollectibleType::Gold);
}
wy::GameObject* PoolManager::GetWoodFromPool() {
    return Take(woodPool, woodInstance, CollectibleType::Wood);
}

wy::GameObject* PoolManager::Take(std::vector<wy::Ref<wy::GameObject>>& pool, const wy::TemplateRef& source,
                                  CollectibleType kind) {
    wy::GameObject* item = nullptr;
    for (auto& entry : pool) {
        if (!entry) {
            // Destroyed by someone else: a fresh copy takes its slot so the pool never hands out a dead item.
            entry = CreateItem(source, kind);
            item = entry.get();
            break;
        }
        if (!entry->activeInHierarchy()) {
            item = entry.get();
            break;
        }
    }
    if (!item) {
        item = CreateItem(source, kind);
        pool.emplace_back(item);
    }
    // A grass item keeps the scale its last use left it with.
    if (kind != CollectibleType::Grass) item->transform()->SetLocalScale(wy::Vec3(1.f));
    item->SetActive(true);
    if (kind == CollectibleType::Gold)
        if (auto* collectible = item->GetComponent<Collectible>()) collectible->DisableCollider();
    return item;
}

wy::GameObject* PoolManager::CreateItem(const wy::TemplateRef& source, CollectibleType kind) {
    wy::Transform* parent = poolParent.get();
    if (auto loaded = source.Get()) {
        if (wy::GameObject* item = scene()->Instantiate(*loaded, parent)) {
            // A pool hands out items of its own kind; a template authored otherwise is named once.
            auto* collectible = item->GetComponent<Collectible>();
            if (!collectible) {
                wy::Log::ErrorOnce(std::string("PoolManager.noCollectible.") + KindName(kind),
                                   "PoolManager: the " + std::string(KindName(kind)) + " template \"" +
                                       source.path() + "\" has no Collectible; one is added to each copy");
                collectible = item->AddComponent<Collectible>();
            }
            if (collectible->type != kind) {
                wy::Log::ErrorOnce(std::string("PoolManager.kind.") + KindName(kind),
                                   "PoolManager: the " + std::string(KindName(kind)) + " template \"" +
                                       source.path() + "\" makes items of another kind; its copies are " +
                                       KindName(kind));
                collectible->type = kind;
            }
            return item;
        }
    }
    wy::Log::ErrorOnce(std::string("PoolManager.template.") + KindName(kind),
                       std::string("PoolManager \"") + gameObject()->name + "\": the " + KindName(kind) +
                           " template \"" + source.path() + "\" did not load; its pool hands out bare items");
    wy::GameObject* item = scene()->CreateObject(std::string(KindName(kind)) + "Item", parent);
    item->tag = "Collectible";
    item->AddComponent<Collectible>()->type = kind;
    return item;
}

}  // namespace game
