#pragma once
#include <filesystem>
#include <map>
#include <string>

#include <gtest/gtest.h>

#include "game/money/BankControl.h"
#include "game/money/BankUpgradeUI.h"
#include "game/money/GameController.h"
#include "platform/prefs/Prefs.h"
#include "platform/scene/GameObject.h"
#include "platform/services/AdService.h"
#include "support/TestWorld.h"

namespace game::test {

// The money fixture: the ad manager, the game controller with its pop-up, a bank with its pick-up and
// upgrade pad (capacity 100, pick-up from half of it), its panel, and a vehicle parked out of the way.
struct MoneyWorld {
    using Saved = std::map<std::string, int>;

    explicit MoneyWorld(const Saved& saved = {})
        : world(std::filesystem::path(WY_SOURCE_DIR) / "tests" / "fixtures" / "money") {
        Load(saved);
    }

    void Load(const Saved& saved = {}) {
        for (const auto& [key, value] : saved) wy::Prefs::SetInt(key, value);
        EXPECT_TRUE(world.Load("scene"));
        wy::Scene& s = world.scene();
        controller = s.Find("/Controller")->GetComponent<GameController>();
        bank = s.Find("/Bank")->GetComponent<BankControl>();
        building = s.Find("/Bank/Building")->GetComponent<TargetBuildingParted>();
        panel = s.Find("/Canvas/BankPanel")->GetComponent<BankUpgradeUI>();
        vehicle = s.Find("/Vehicle");
        world.Step();
    }

    // Closes the game and starts it again on the same save.
    void Restart(const Saved& saved = {}) {
        world.Restart();
        Load(saved);
    }

    // Drives into `path` and back out again.
    void Visit(const std::string& path, float stay = 0.1f) {
        vehicle->transform()->SetPosition(world.scene().Find(path)->transform()->position());
        world.StepSeconds(stay);
        vehicle->transform()->SetPosition(wy::Vec3(0.f, 0.f, -40.f));
        world.Step(2);
    }

    void StepUntil(const std::function<bool()>& done, float limit = 30.f) {
        for (float t = 0.f; t < limit && !done(); t += wy::test::TestWorld::kFrame) world.Step();
        EXPECT_TRUE(done()) << "not reached within " << limit << " s";
    }

    bool Active(const std::string& path) { return world.scene().Find(path)->activeInHierarchy(); }
    int Money() const { return wy::Prefs::GetInt("Money"); }
    int SavedStore() const { return wy::Prefs::GetInt("BankCurrentMoneyCount"); }

    wy::test::TestWorld world;
    GameController* controller = nullptr;
    BankControl* bank = nullptr;
    TargetBuildingParted* building = nullptr;
    BankUpgradeUI* panel = nullptr;
    wy::GameObject* vehicle = nullptr;
};

}  // namespace game::test
