#include "app/BotEconomy.h"

#include <algorithm>

#include "game/base/BaseBuildArea.h"
#include "game/base/BaseController.h"
#include "game/base/DrillControl.h"
#include "game/base/ExchangeArea.h"
#include "game/base/FactoryScript.h"
#include "game/base/StashArea.h"
#include "game/base/UpgradeCenter.h"
#include "game/base/UpgradeCenterUpgradePoint.h"
#include "game/items/StackControl.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace wy::app {

namespace {

using game::CollectibleType;

struct Owner {
    game::FactoryScript* factory = nullptr;
    game::BaseBuildArea* pad = nullptr;
};

Owner OwnerOf(Scene& scene, CollectibleType kind) {
    auto* base = scene.FindObjectOfType<game::BaseController>();
    if (!base) return {};
    switch (kind) {
        case CollectibleType::Cement:
            return {base->cementFactory.get(), base->cementBuildArea.get()};
        case CollectibleType::Grass:
            return {base->grassFactory.get(), base->grassBuildArea.get()};
        case CollectibleType::Wood:
            return {base->sawmillFactory.get(), base->sawmillBuildArea.get()};
        default:
            return {};
    }
}

game::StashArea* StashOf(Scene& scene, const game::FactoryScript* factory) {
    for (auto* stash : scene.FindObjectsOfType<game::StashArea>())
        if (stash->linkedFactory.get() == factory) return stash;
    return nullptr;
}

Vec3 At(const Component* c) {
    return c->transform()->position();
}

}  // namespace

bool BotEconomy::FactoryBusy(CollectibleType kind) const {
    Owner owner = OwnerOf(scene_, kind);
    return owner.factory && owner.factory->initialized() &&
           (!owner.factory->generatedMaterials.empty() || owner.factory->currentStashCount > 0 ||
            owner.factory->bricksOnBelts() > 0);
}

BotEconomy::Plan BotEconomy::ForMaterial(CollectibleType kind, const game::StackControl& stack,
                                         bool buildingLeft) {
    Owner owner = OwnerOf(scene_, kind);
    if (!owner.factory) return {};
    game::FactoryScript& factory = *owner.factory;
    if (!factory.initialized()) {
        // Not bought: its pad shows once its level is reached.
        if (!owner.pad || !owner.pad->gameObject()->activeInHierarchy()) return {};
        const int price = owner.pad->goldNeeded - owner.pad->currentGold;
        if (stack.GoldCount() >= price) return {true, At(owner.pad), "buy " + factory.FACTORYNAME};
        return EarnGold(price, stack, buildingLeft);
    }
    const bool full = int(stack.collectedItems.size()) >= stack.currentStackCapacity;
    if (!factory.generatedMaterials.empty() && !full) {
        // The nearest waiting product.
        for (auto& item : factory.generatedMaterials)
            if (item && item->_collider && item->_collider->enabled())
                return {true, item->transform()->position(), "collect " + factory.FACTORYNAME};
    }
    game::StashArea* stash = StashOf(scene_, &factory);
    // On the stash with bricks: stay while the factory frees room, rather than leave and come back.
    const bool onStash = stash && glm::distance(stack.transform()->position(), At(stash)) < 2.f;
    if (stash && stack.BrickCount() > 0 && (onStash || factory.currentStashCount < factory.stashCapacity))
        return {true, At(stash), "stash " + factory.FACTORYNAME};
    if (factory.currentStashCount > 0 || factory.bricksOnBelts() > 0) {
        // Production is under way: wait by the depot.
        if (!factory.SortOutputTransforms.empty() && factory.SortOutputTransforms[0])
            return {true, factory.SortOutputTransforms[0]->position(), "wait " + factory.FACTORYNAME};
    }
    return Bricks(stack, buildingLeft);
}

BotEconomy::Plan BotEconomy::ForUpgrade(const game::StackControl& stack, bool buildingLeft) {
    auto* center = scene_.FindObjectOfType<game::UpgradeCenter>();
    if (!center || !center->upgradePoint || center->GetCurrentUpgradeCost() < 0) return {};
    game::UpgradeCenterUpgradePoint& point = *center->upgradePoint;
    if (!point.gameObject()->activeInHierarchy()) return {};
    const int left = center->GetCurrentUpgradeCost() - point.goldReceived;
    if (stack.GoldCount() >= left) return {true, At(&point), "upgrade the centre"};
    return EarnGold(left, stack, buildingLeft);
}

BotEconomy::Plan BotEconomy::EarnGold(int gold, const game::StackControl& stack, bool buildingLeft) {
    auto* exchange = scene_.FindObjectOfType<game::ExchangeArea>();
    if (!exchange) return {};
    const int carried = int(stack.collectedItems.size());
    const int wanted = std::min(stack.currentStackCapacity, std::max(1, gold - stack.GoldCount()));
    if (carried == 0) selling_ = false;
    auto* drill = scene_.FindObjectOfType<game::DrillControl>();
    const bool pileEmpty = !drill || drill->generatedMaterials.empty();
    if (carried >= wanted || (carried > 0 && pileEmpty && !buildingLeft)) selling_ = true;
    if (selling_) return {true, At(exchange), "sell"};
    return Bricks(stack, buildingLeft);
}

BotEconomy::Plan BotEconomy::Bricks(const game::StackControl& stack, bool buildingLeft) {
    auto* drill = scene_.FindObjectOfType<game::DrillControl>();
    if (!drill) return {};
    if (int(stack.collectedItems.size()) >= stack.currentStackCapacity) {
        // A full stack that nothing here wants: sold, it is gold and room.
        auto* exchange = scene_.FindObjectOfType<game::ExchangeArea>();
        if (!exchange) return {};
        selling_ = true;
        return {true, At(exchange), "sell"};
    }
    for (auto& item : drill->generatedMaterials) {
        if (!item || !item->_collider || !item->_collider->enabled()) continue;
        // An item far from the drill is no longer lying on its pile (one seen flying off): not chased.
        const Vec3 d = item->transform()->position() - drill->transform()->position();
        if (d.x * d.x + d.z * d.z > 15.f * 15.f) continue;
        return {true, item->transform()->position(), "collect the drill's bricks"};
    }
    // Nothing on the pile: demolishing is quicker when a building is left, else wait by the pile.
    if (buildingLeft || drill->debrisStackPoints.empty() || !drill->debrisStackPoints[0]) return {};
    return {true, drill->debrisStackPoints[0]->position(), "wait by the drill"};
}

}  // namespace wy::app
