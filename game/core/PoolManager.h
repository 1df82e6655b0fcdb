#pragma once
#include <vector>

#include "game/items/CollectibleType.h"
#include "game/items/MaterialTable.h"
#include "platform/content/FieldTraits.h"
#include "platform/content/Reflection.h"
#include "platform/core/Ref.h"
#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Transform.h"

namespace game {

// One pool of material items per kind: a hidden item is free, taking one shows it, and a user gives
// it back by hiding it. Pools grow by one item when none is free and never shrink.
class PoolManager : public wy::Component {
public:
    wy::TemplateRef grassInstance;
    wy::TemplateRef goldInstance;
    wy::TemplateRef brickInstance;
    wy::TemplateRef cementInstance;
    wy::TemplateRef woodInstance;
    std::vector<wy::Ref<wy::GameObject>> grassPool;
    std::vector<wy::Ref<wy::GameObject>> goldPool;
    std::vector<wy::Ref<wy::GameObject>> brickPool;
    std::vector<wy::Ref<wy::GameObject>> cementPool;
    std::vector<wy::Ref<wy::GameObject>> woodPool;
    int poolCount = 0;
    wy::Ref<wy::Transform> poolParent;

    // Fills the grass, gold, brick and cement pools; the wood pool keeps its authored items.
    void Initialize();

    // Each returns a shown item of its kind, never null; its place is the caller's to set.
    wy::GameObject* GetBrickFromPool();
    wy::GameObject* GetCementFromPool();
    wy::GameObject* GetGrassFromPool();
    wy::GameObject* GetGoldFromPool();
    wy::GameObject* GetWoodFromPool();
    // The first hidden item of a kind, or a new one appended; shown.
    wy::GameObject* GetFromPool(CollectibleType kind);

private:
    void FillGrassPool();
    void FillGoldPool();
    void FillBrickPool();
    void FillCementPool();
    void FillWoodPool();
    void Fill(CollectibleType kind);
    // A copy of the kind's template under the pool parent; a bare item of the kind when it fails.
    wy::GameObject* CreateItem(CollectibleType kind);

    // Each kind's template and pool.
    struct PoolFields {
        wy::TemplateRef PoolManager::*source;
        std::vector<wy::Ref<wy::GameObject>> PoolManager::*pool;
    };
    static const MaterialTable<PoolFields> kPools;

    WY_COMPONENT(PoolManager, 0, grassInstance, goldInstance, brickInstance, cementInstance, woodInstance,
                 grassPool, goldPool, brickPool, cementPool, woodPool, poolCount, poolParent)
};

}  // namespace game
