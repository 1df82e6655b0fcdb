/*
 * Builds the scene that the item tests run in: pools, a vehicle with its stack, and a hub tying
 * them together, plus a construction site to spend items on. ItemsWorld wires the references by
 * hand and then steps one frame, in which the components start and the stack reads its saved
 * counts; a test that needs its own saved values passes start = false, writes them and steps
 * itself. Site is built separately into an existing scene, and takes its needs before it is
 * loaded. The scene owns the objects, so the pointers kept here last no longer than the scene or
 * the object destroyed in it.
 */
#pragma once
#include <filesystem>
#include <string>
#include <vector>

#include "game/base/BuildArea.h"
#include "game/core/GameManager.h"
#include "game/core/Level.h"
#include "game/core/PoolManager.h"
#include "game/items/Collectible.h"
#include "game/items/StackControl.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Scene.h"
#include "platform/ui/TextLabel.h"
#include "platform/ui/UIText.h"
#include "support/TestWorld.h"

namespace game::test {

// A hub, the pools and a vehicle's stack, started the way the game starts them.
struct ItemsWorld {
    // Capacity is how many items the stack accepts, points how many seats exist for them. Raising
    // the capacity adds no seats, so a test that carries more than 12 items has to raise points
    // too.
    struct Options {
        int poolCount = 4;
        int capacity = 10;
        int points = 12;
    };

    static std::filesystem::path Fixtures() {
        return std::filesystem::path(WY_SOURCE_DIR) / "tests" / "fixtures" / "items";
    }

    // Kept apart from the next constructor because a default argument of Options{} there is
    // rejected by common compilers: the member initializers of a nested struct are not usable
    // until the enclosing class is complete.
    ItemsWorld() : ItemsWorld(Options{}) {}
    explicit ItemsWorld(const Options& options, bool start = true) : world(Fixtures()) {
        wy::Scene& s = world.scene();
        wy::GameObject* poolRoot = s.CreateObject("PoolRoot");
        pools = s.CreateObject("Pools")->AddComponent<PoolManager>();
        // The five pools share one template, so the template is not what tells the kinds apart.
        for (auto* source : {&pools->grassInstance, &pools->goldInstance, &pools->brickInstance,
                             &pools->cementInstance, &pools->woodInstance})
            *source = wy::TemplateRef("pool/item");
        pools->poolCount = options.poolCount;
        pools->poolParent = poolRoot->transform();

        vehicle = s.CreateObject("Vehicle");
        stack = vehicle->AddComponent<StackControl>();
        stackParent = s.CreateObject("Stack", vehicle->transform())->transform();
        // Outside the vehicle, unlike the stack parent, so items already spent do not ride along
        // when the vehicle moves.
        spentParent = s.CreateObject("Spent")->transform();
        stack->stackParent = stackParent;
        stack->spentParent = spentParent;
        for (int i = 0; i < options.points; ++i) {
            wy::Transform* point = s.CreateObject("Point" + std::to_string(i), stackParent)->transform();
            // Seats rise by half a unit behind the vehicle: point 0 is at height 1, point 3 at 2.5
            // and point 11 at 6.5.
            point->SetLocalPosition(wy::Vec3(0.f, 1.f + 0.5f * float(i), -1.f));
            stack->stackPoints.emplace_back(point);
        }
        stack->goldText = Label("GoldText");
        stack->brickText = Label("BrickText");
        stack->cementText = Label("CementText");
        stack->grassText = Label("GrassText");
        stack->woodText = Label("WoodText");
        stack->defaultStackCapacity = options.capacity;
        // Added per upgrade level: with the default capacity of 10, level 3 gives 10 + 3 * 5 = 25.
        stack->stackCapacityIncrease = 5;

        hub = s.CreateObject("Hub")->AddComponent<GameManager>();
        hub->poolManager = pools;
        hub->stackControl = stack;
        // The wiring above has to be complete by now, because this frame already uses it to
        // restore the stack.
        if (start) world.Step();
    }

    wy::UIText* Label(const std::string& name) {
        return world.scene().CreateObject(name)->AddComponent<wy::UIText>();
    }

    // An item of a kind lying in the world, taken from its pool as a producer would.
    Collectible* Lying(CollectibleType kind, const wy::Vec3& at) {
        wy::GameObject* object = pools->GetFromPool(kind);
        object->transform()->SetPosition(at);
        auto* item = object->GetComponent<Collectible>();
        item->EnableCollider();
        return item;
    }

    // Picks up items of these kinds, bottom first, and lets their flights end.
    void Carry(const std::vector<CollectibleType>& kinds) {
        // The pick-ups happen within one frame and the flights overlap, so one wait covers them.
        // Capacity applies as in play: kinds beyond it are dropped, not carried.
        for (CollectibleType kind : kinds) stack->CollectObject(Lying(kind, wy::Vec3(4.f, 0.f, 0.f)));
        world.StepSeconds(0.7f);
    }

    // Bottom first, with gold items included although they take no seat.
    std::vector<CollectibleType> CarriedKinds() const {
        std::vector<CollectibleType> out;
        for (auto& item : stack->collectedItems) out.push_back(item->type);
        return out;
    }

    // Declared first, so it exists before the constructor body creates objects in its scene.
    wy::test::TestWorld world;
    PoolManager* pools = nullptr;
    StackControl* stack = nullptr;
    GameManager* hub = nullptr;
    wy::GameObject* vehicle = nullptr;
    wy::Transform* stackParent = nullptr;
    wy::Transform* spentParent = nullptr;
};

// A construction site with four counter slots, owned by a level object named `levelName`.
struct Site {
    Site(wy::Scene& s, const std::string& levelName, const std::string& name) {
        levelObject = s.CreateObject(levelName);
        level = levelObject->AddComponent<Level>();
        object = s.CreateObject(name, levelObject->transform());
        object->tag = "BuildArea";
        // Away from the vehicle, which stays at the origin unless a test drives it here.
        object->transform()->SetPosition(wy::Vec3(10.f, 0.f, 0.f));
        collider = object->AddComponent<wy::BoxCollider>();
        collider->isTrigger = true;
        collider->size = wy::Vec3(4.f);
        area = object->AddComponent<BuildArea>();
        // Becomes part of the saved keys: level L and site Shop store their bricks under
        // L_Shopcurrent_bricks.
        area->BUILDAREANAME = name;
        area->buildAreaCollider = collider;
        area->interactionSquare = s.CreateObject("Square", object->transform());
        // Text i and icon i form one slot and start hidden. There are four because a site can need
        // four kinds.
        for (int i = 0; i < 4; ++i) {
            wy::GameObject* text = s.CreateObject("Text" + std::to_string(i), object->transform());
            area->textList.emplace_back(text->AddComponent<wy::TextLabel>());
            text->SetActive(false);
            wy::GameObject* icon = s.CreateObject("Icon" + std::to_string(i), object->transform());
            area->iconList.emplace_back(icon->AddComponent<wy::MeshRenderer>());
            icon->SetActive(false);
        }
        area->cementIcon = {"icons/cement.png"};
        area->grassIcon = {"icons/grass.png"};
        area->woodIcon = {"icons/wood.png"};
        area->brickIcon = {"icons/brick.png"};
        building = s.CreateObject("House", object->transform());
        building->transform()->SetLocalScale(wy::Vec3(2.f));
        building->SetActive(false);
        area->buildingList.emplace_back(building);
        level->buildAreaList.emplace_back(area);
    }

    // Needs in the order brick, cement, grass, wood.
    Site& Needs(int bricks, int cement = 0, int grass = 0, int wood = 0) {
        area->brickNeeded = bricks;
        area->cementNeeded = cement;
        area->grassNeeded = grass;
        area->woodNeeded = wood;
        return *this;
    }
    // The order matters: the area is initialized with its level first and activated afterwards.
    void Load() {
        area->InitializeBuildArea(level);
        area->ActivateBuildArea();
    }
    // Slot must be 0 to 3, as the index is not checked. For a site that needs 3 bricks and nothing
    // else, slot 0 reads 1/3 after one landing.
    std::string Text(int slot) const { return area->textList[size_t(slot)]->text; }

    wy::GameObject* levelObject = nullptr;
    Level* level = nullptr;
    wy::GameObject* object = nullptr;
    wy::BoxCollider* collider = nullptr;
    BuildArea* area = nullptr;
    wy::GameObject* building = nullptr;
};

}  // namespace game::test
