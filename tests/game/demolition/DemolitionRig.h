#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "game/core/GameManager.h"
#include "game/core/PoolManager.h"
#include "game/demolition/Bricks.h"
#include "game/demolition/BuildingPartedCollision.h"
#include "game/items/StackControl.h"
#include "game/services/AdManager.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/services/Journal.h"
#include "support/TestWorld.h"

namespace game::test {

// A world with the hub, a brick pool and a stack too small to take anything, so every given brick stays
// where the building put it and counts as a shown pool item.
struct DemolitionWorld {
    wy::test::TestWorld world{std::filesystem::path(WY_SOURCE_DIR) / "tests" / "fixtures" / "demolition"};
    GameManager* hub = nullptr;
    PoolManager* pool = nullptr;

    explicit DemolitionWorld(int stackCapacity = 0) {
        wy::Scene& scene = world.scene();
        world.scene().CreateObject("Ads")->AddComponent<AdManager>();
        wy::GameObject* manager = scene.CreateObject("GameManager");
        pool = manager->AddComponent<PoolManager>();
        // One small item template stands in for every kind.
        pool->brickInstance = pool->grassInstance = pool->goldInstance = pool->cementInstance =
            pool->woodInstance = wy::TemplateRef("items/brick");
        pool->poolCount = 4;
        auto* stack = manager->AddComponent<StackControl>();
        stack->defaultStackCapacity = stackCapacity;
        hub = manager->AddComponent<GameManager>();
        hub->poolManager = pool;
        hub->stackControl = stack;
    }

    // A building of `parts` cubes in a row along x from `from`, lowest first unless `shuffled`.
    BuildingPartedCollision* Building(const std::string& name, int parts, int bricks, const wy::Vec3& at,
                                      int difficulty = 1) {
        wy::Scene& scene = world.scene();
        wy::GameObject* root = scene.CreateObject(name);
        root->tag = "Building";
        root->transform()->SetPosition(at);
        auto* box = root->AddComponent<wy::BoxCollider>();
        box->isTrigger = true;
        box->size = {float(parts) * 0.5f + 0.5f, 2.f, 1.f};
        box->center = {float(parts) * 0.25f, 0.f, 0.f};
        auto* building = root->AddComponent<BuildingPartedCollision>();
        building->buildingName = name;
        building->brickResourceCount = bricks;
        building->demolishDifficulty = difficulty;
        wy::GameObject* give = scene.CreateObject("GivePoint", root->transform());
        give->transform()->SetLocalPosition({0.f, 3.f, 0.f});
        building->brickGivePosition = give->transform();
        for (int i = 0; i < parts; ++i) {
            wy::GameObject* part = scene.CreateObject(name + "_Part" + std::to_string(i), root->transform());
            part->transform()->SetLocalPosition({0.25f + 0.5f * float(i), 0.f, 0.f});
            part->transform()->SetLocalScale(wy::Vec3(0.4f));
            auto* body = part->AddComponent<wy::Rigidbody>();
            body->isKinematic = true;
            body->useGravity = false;
            part->AddComponent<wy::BoxCollider>();
            part->AddComponent<Bricks>();
            building->BuildingParts.emplace_back(body);
        }
        return building;
    }

    static Bricks* Part(BuildingPartedCollision* building, int index) {
        return building->BuildingParts[size_t(index)]->GetComponent<Bricks>();
    }

    // Bricks handed out so far: pool items being shown.
    std::vector<wy::GameObject*> GivenBricks() const {
        std::vector<wy::GameObject*> shown;
        for (const auto& item : pool->brickPool)
            if (item && item->activeSelf()) shown.push_back(item.get());
        return shown;
    }

    static int Count(const char* sdk, const char* op) { return int(wy::Journal::Find(sdk, op).size()); }
};

}  // namespace game::test
