/*
 * Builds the scene that the mode tests drive through: a vehicle with a wagon, one trigger object
 * per mode, and targets added on request. Control runs from DriveTo, which moves the vehicle's
 * triggers into or out of a target's volume, to the vehicle functions, which take units from the
 * changer's stack and give them to the target. Both mode objects share that one changer, so the
 * wagon count is common to them. Tests place a target, step the world once, choose a mode, fill
 * the wagon and then drive.
 */
#pragma once
#include <string>
#include <vector>

#include "game/core/Level.h"
#include "game/modes/BridgeHandler.h"
#include "game/modes/SpawnObject.h"
#include "game/modes/TargetBuildingParted.h"
#include "game/modes/VehicleFunctions.h"
#include "game/modes/VehicleModeChanger.h"
#include "game/money/GameController.h"
#include "platform/physics/BoxCollider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/MeshRenderer.h"
#include "platform/scene/Scene.h"
#include "platform/ui/TextLabel.h"
#include "support/TestWorld.h"

namespace game::test {

// A wagon vehicle with a break-mode and a build-mode object (each with its vehicle functions and a
// trigger around the vehicle), a pool of thrown lumps, and targets placed away from it.
struct ModesRig {
    wy::test::TestWorld world;
    wy::GameObject* vehicle = nullptr;
    VehicleModeChanger* changer = nullptr;
    VehicleFunctions* breaker = nullptr;
    VehicleFunctions* builder = nullptr;
    wy::GameObject* warning = nullptr;
    wy::Scene& scene() { return world.scene(); }

    explicit ModesRig(int slots = 20, int throwsPerCall = 5) {
        wy::Scene& s = scene();
        vehicle = s.CreateObject("Vehicle");
        vehicle->tag = "Player";
        auto* rb = vehicle->AddComponent<wy::Rigidbody>();
        // Kinematic, so the vehicle stays where DriveTo puts it instead of falling or being
        // pushed.
        rb->isKinematic = true;
        changer = vehicle->AddComponent<VehicleModeChanger>();
        changer->ExchangeTime = 0.1f;
        changer->ExchangePerMoloz = 5;
        for (int i = 0; i < slots; ++i) {
            auto* slot = s.CreateObject("Slot" + std::to_string(i), vehicle->transform());
            // Slot 0 is the highest: with 20 slots it sits at 1 + 0.1 * 20 = 3, and slot 19 at
            // 1.1.
            slot->transform()->SetLocalPosition({0.f, 1.f + 0.1f * float(slots - i), -2.f});
            auto* renderer = slot->AddComponent<wy::MeshRenderer>();
            // Slots start hidden so that SlotsOn begins at zero, matching an empty wagon.
            renderer->SetEnabled(false);
            changer->StackMesh.emplace_back(renderer);
        }
        warning = s.CreateObject("Full", vehicle->transform());
        changer->fullWarningObject = warning;
        // ModeObject appends to the changer's lists, so the changer has to exist by now; break
        // mode takes index 0 and build mode index 1.
        breaker = ModeObject("BreakMode", VehicleModes::BreakMode, throwsPerCall, true);
        builder = ModeObject("BuildMode", VehicleModes::BuildMode, throwsPerCall, false);
    }

    VehicleFunctions* ModeObject(const std::string& name, VehicleModes mode, int throwsPerCall, bool shown) {
        wy::Scene& s = scene();
        wy::GameObject* object = s.CreateObject(name, vehicle->transform());
        auto* box = object->AddComponent<wy::BoxCollider>();
        box->isTrigger = true;
        // Half of this box (1) plus half of a target volume (1.5) gives 2.5: the two overlap when
        // the vehicle is nearer than that along x. At x = 0 it is clear of targets at 10 and -10.
        box->size = {2.f, 2.f, 2.f};
        auto* functions = object->AddComponent<VehicleFunctions>();
        functions->Mode = mode;
        functions->VehicleModeChanger = changer;
        functions->SpawnTime = 0.1f;
        functions->throwCountPerCall = throwsPerCall;
        for (int i = 0; i < 6; ++i) {
            // Lumps get no parent, so they do not ride along with the vehicle or vanish with a
            // hidden mode object.
            auto* lump = s.CreateObject(name + "Lump" + std::to_string(i));
            lump->AddComponent<SpawnObject>()->Speed = 30.f;
            lump->SetActive(false);
            functions->PipeObjectsPool.emplace_back(lump);
        }
        functions->SpwawnTransform = object->transform();
        // Both lists grow together, so one index names a mode object and its functions.
        changer->VehicleModeObjects.emplace_back(object);
        changer->VehicleFunctions.emplace_back(functions);
        object->SetActive(shown);
        return functions;
    }

    // A part-built building of `parts` hidden parts inside a level, its "Finish" volume at `x`.
    TargetBuildingParted* Building(int parts, int molozNeeded, float x = 10.f) {
        wy::Scene& s = scene();
        auto* level = s.CreateObject("Level")->AddComponent<Level>();
        level->levelName = "L";
        wy::GameObject* root = s.CreateObject("Target", level->transform());
        root->transform()->SetPosition({x, 0.f, 0.f});
        auto* building = root->AddComponent<TargetBuildingParted>();
        building->MolozNeeded = molozNeeded;
        building->buildingName = "Depot";
        for (int i = 0; i < parts; ++i) {
            auto* part = s.CreateObject("Part" + std::to_string(i), root->transform());
            part->transform()->SetLocalPosition({0.f, float(i), 0.f});
            part->SetActive(false);
            building->BuildingParts.emplace_back(part);
        }
        // The label has a holder of its own because a completed building hides the label's parent;
        // directly under the root, that would be the whole building.
        auto* label = s.CreateObject("Label", s.CreateObject("LabelHolder", root->transform())->transform());
        building->brickNeededText = label->AddComponent<wy::TextLabel>();
        Volume(root, "Finish");
        return building;
    }

    BridgeHandler* Bridge(int threshold, float x = -10.f) {
        wy::Scene& s = scene();
        wy::GameObject* root = s.CreateObject("BridgeSite");
        root->transform()->SetPosition({x, 0.f, 0.f});
        auto* bridge = root->AddComponent<BridgeHandler>();
        bridge->bridgeBuildTreshold = threshold;
        // The deck stays outside the site's root, which drops to y = -1000 once the bridge is
        // complete.
        bridge->bridgeContent = s.CreateObject("Deck");
        bridge->bridgeContent->SetActive(false);
        bridge->BuildCounterText = s.CreateObject("Count", root->transform())->AddComponent<wy::TextLabel>();
        Volume(root, "Bridge");
        return bridge;
    }

    static void Volume(wy::GameObject* root, const std::string& tag) {
        wy::GameObject* volume = root->scene()->CreateObject(tag + "Volume", root->transform());
        volume->tag = tag;
        auto* box = volume->AddComponent<wy::BoxCollider>();
        box->isTrigger = true;
        box->size = {3.f, 3.f, 3.f};
    }

    // Jumps straight to `x` without touching anything between; the two steps let the entered or
    // left volumes be noticed before a test checks the result.
    void DriveTo(float x) {
        vehicle->transform()->SetPosition({x, 0.f, 0.f});
        world.Step(2);
    }
    void Fill(int units) { changer->IncreaseStack(units); }
    int Wagon() const { return changer->StackCounter(); }
    // Counts the visible slots separately from the stack counter, so a test can hold one against
    // the other.
    int SlotsOn() const {
        int on = 0;
        for (auto& slot : changer->StackMesh) on += slot->enabled() ? 1 : 0;
        return on;
    }
};

}  // namespace game::test
