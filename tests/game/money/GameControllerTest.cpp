#include <fstream>
#include <vector>

#include <gtest/gtest.h>

#include "game/core/ArrayPrefs.h"
#include "game/money/ExchangeZone.h"
#include "money/MoneyWorld.h"
#include "platform/services/PublisherKit.h"
#include "platform/ui/CanvasGroup.h"

namespace game {
namespace {

using test::MoneyWorld;

// Each exchange is one unit of money, saved, and floats the next label of the ring.
TEST(GameController, ExchangesPayOneEachAndPlayTheRingInTurn) {
    MoneyWorld w;
    wy::Scene& s = w.world.scene();
    wy::GameObject* zoneObject = s.CreateObject("Zone");
    auto* zone = zoneObject->AddComponent<ExchangeZone>();
    std::vector<wy::Transform*> labels;
    for (int i = 0; i < 3; ++i) {
        wy::GameObject* label = s.CreateObject("Plus" + std::to_string(i), zoneObject->transform());
        label->transform()->SetLocalPosition(wy::Vec3(0.f, 1.f, 0.f));
        label->AddComponent<wy::CanvasGroup>();
        zone->PlusOneObjects.emplace_back(label->transform());
        labels.push_back(label->transform());
    }
    w.world.Step();
    ASSERT_EQ(zone->PlusOneSequences.size(), 3u);

    std::vector<int> played;
    for (int i = 0; i < 4; ++i) {
        played.push_back(zone->PlusOneCounter);
        w.controller->ExchangingForMoney(*zone);
        w.world.Step(6);
    }
    EXPECT_EQ(played, (std::vector<int>{0, 1, 2, 0}));
    EXPECT_EQ(w.Money(), 4);
    EXPECT_EQ(w.controller->CurrencyText->text, "4");
    // Label 0 was played again before its rise ended: it started over from the bottom.
    EXPECT_LT(labels[0]->localPosition().y, labels[1]->localPosition().y);
    w.world.StepSeconds(2.f);
    EXPECT_FLOAT_EQ(labels[0]->localPosition().y, 20.f) << "a label keeps its end until it plays again";
}

// Every base building keeps its own saved count, whichever saves later.
TEST(GameController, BaseBuildingCountsComeBackAndOneSaveKeepsTheOthers) {
    MoneyWorld w;
    w.controller->SaveBuildingData(1, 3);
    w.Restart();
    EXPECT_EQ(w.controller->SavedBuildCount(1), 3);
    w.controller->SaveBuildingData(0, 2);
    EXPECT_EQ(ArrayPrefs::GetIntArray("BasePref"), (std::vector<int>{2, 3}));
    w.controller->SaveBuildingData(4, 1);
    EXPECT_EQ(ArrayPrefs::GetIntArray("BasePref"), (std::vector<int>{2, 3, 0, 0, 1}));
    w.controller->SaveBuildingData(-1, 7);
    EXPECT_EQ(ArrayPrefs::GetIntArray("BasePref").size(), 5u);
}

// The player settings come from the remote data once the ad mediation is up: the settings' values,
// with a remote file on top.
TEST(GameController, PlayerConfigIsFilledOnceTheMediationIsUp) {
    MoneyWorld w;
    std::ofstream(w.world.saveDir() / "settings.json")
        << R"({"kit": {"remoteConfig": {"VehicleSwitchEnabled": 0}},
               "ads": {"interstitial": {"firstAfterSeconds": 0, "minGapSeconds": 0, "fromLevel": 0}}})";
    std::ofstream(w.world.saveDir() / "remote_config.json") << R"({"ShowInter": 0})";
    w.Restart();
    EXPECT_EQ(w.controller->playerConfig.VehicleSwitchEnabled, 1) << "the defaults until then";
    w.StepUntil([] { return wy::PublisherKit::IsMediationInitialized(); });
    w.world.Step();
    EXPECT_EQ(w.controller->playerConfig.VehicleSwitchEnabled, 0);
    EXPECT_EQ(w.controller->playerConfig.ShowInter, 0);
}

}  // namespace
}  // namespace game
