/*
 * Checks where start-up and analytics calls end up, by reading the journal the simulated SDKs
 * write to. KitScene starts a scene with the initializer component and steps frames until the
 * wanted service is up. A game event is logged by the kit and passed on by hooks added once the
 * kit is ready: to the social SDK if that has initialised, and to attribution if it is a
 * user-acquisition event. Design and progression events go to the analytics SDK alone, and a bad
 * token leaves attribution off.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/services/Analytics.h"
#include "game/services/VeskKitInitializer.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/scene/Scene.h"
#include "platform/services/AdService.h"
#include "platform/services/AttributionComponent.h"
#include "platform/services/AttributionSdk.h"
#include "platform/services/Journal.h"
#include "platform/services/PublisherKit.h"
#include "platform/services/ScopedServices.h"

namespace game {
namespace {

using nlohmann::json;
constexpr float kDt = 1.f / 60;

// The delays fix the order the start-up test expects: social starts after the kit and takes 0.5 s,
// while mediation needs 0.25 s, so the banner shows before social is done. The listed events are
// the ones passed to attribution; power_upgraded is not among them.
const char* kSettings = R"({"kit": {"initSeconds": 0.5, "mediationInitSeconds": 0.25,
                                     "userAcquisitionEvents": ["building_completed", "reward_video_completed"]},
                            "social": {"initSeconds": 0.5}})";

struct KitScene {
    explicit KitScene(const std::string& settings = kSettings) : services(settings) {
        wy::Services::Attach(scene);
        scene.CreateObject("Kit")->AddComponent<VeskKitInitializer>();
    }
    template <class Pred>
    void RunUntil(Pred done) {
        for (int i = 0; i < 600 && !done(); ++i) scene.RunFrame(kDt);
        // Reached after at most 600 frames, or 10 s. A failure here leaves only this helper, so
        // the calling test carries on.
        ASSERT_TRUE(done());
    }
    void RunSeconds(double s) {
        for (int i = 0, n = int(s / kDt + 0.5); i < n; ++i) scene.RunFrame(kDt);
    }
    // Reads the journal instead of asking the SDK, because IsInitialized calls are journaled too
    // and a test below expects exactly one.
    bool SocialReady() const { return !wy::Journal::Find("social", "InitCompleted").empty(); }
    wy::ScopedServices services;
    wy::Scene scene;
};

TEST(AnalyticsRouting, StartUpBringsEachServiceUpInOrder) {
    // Starts from a different rate, so the 60 seen after one frame must come from the start-up
    // code.
    wy::Application::targetFrameRate = 30;
    KitScene s;
    s.scene.RunFrame(kDt);
    EXPECT_EQ(wy::Application::targetFrameRate, 60);
    EXPECT_EQ(wy::Journal::Find("analytics", "Initialize").size(), 1u);
    EXPECT_TRUE(wy::Journal::Find("social", "Init").empty()) << "the SDKs wait for the kit";

    s.RunUntil([&] { return s.SocialReady() && wy::AdService::BannerVisible(); });
    auto start = wy::Journal::Find("attribution", "Start");
    ASSERT_EQ(start.size(), 1u);
    EXPECT_EQ(start[0]["args"], (json{{"appToken", "********4x1c"},
                                      {"environment", "Production"},
                                      {"allowSuppressLogLevel", true},
                                      {"logLevel", "Info"},
                                      {"sendInBackground", true},
                                      {"result", "started"}}))
        << start[0].dump();
    auto* attribution = s.scene.Find(wy::AttributionSdk::kObjectName);
    ASSERT_NE(attribution, nullptr);
    EXPECT_NE(attribution->GetComponent<wy::AttributionComponent>(), nullptr);

    std::vector<std::string> order;
    for (const auto& e : wy::Journal::Entries()) {
        std::string op = e["sdk"].get<std::string>() + "." + e["op"].get<std::string>();
        // Other entries are skipped but repeats are kept, so a second banner or a second hook
        // would also fail the comparison.
        for (const char* wanted : {"kit.Initialized", "social.Init", "attribution.Start", "kit.AddEventHook",
                                   "kit.AddUserAcquisitionHook", "kit.MediationInitialized", "ads.ShowBanner",
                                   "social.InitCompleted"})
            if (op == wanted) order.push_back(op);
    }
    EXPECT_EQ(order, (std::vector<std::string>{"kit.Initialized", "social.Init", "attribution.Start",
                                               "kit.AddEventHook", "kit.AddUserAcquisitionHook",
                                               "kit.MediationInitialized", "ads.ShowBanner",
                                               "social.InitCompleted"}));
}

TEST(AnalyticsRouting, GameEventsReachTheSocialAndAttributionSdks) {
    // The moments in start-up at which the event is sent: with kSettings, roughly 0, 0.5 and 1 s.
    enum class When { BeforeKit, BeforeSocial, AllReady };
    struct Case {
        const char* name;
        When when;
        const char* event;
        wy::EventParams params;
        bool toSocial;
        bool toAttribution;
    };
    const std::vector<Case> cases = {
        {"integer parameter", When::AllReady, "reward_video_completed", {{"doubleMoney", 1}}, true, true},
        {"user-acquisition event with parameters",
         When::AllReady,
         "building_completed",
         {{"buildingName", std::string("Tower")}},
         true,
         true},
        {"ordinary event",
         When::AllReady,
         "power_upgraded",
         {{"upgradeMethod", std::string("reward")}},
         true,
         false},
        {"before the kit is ready",
         When::BeforeKit,
         "building_completed",
         {{"buildingName", std::string("Tower")}},
         false,
         false},
        {"social not yet initialised",
         When::BeforeSocial,
         "building_completed",
         {{"buildingName", std::string("Tower")}},
         false,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        KitScene s;
        s.scene.RunFrame(kDt);
        if (c.when != When::BeforeKit) s.RunUntil([] { return wy::PublisherKit::IsInitialized(); });
        if (c.when == When::AllReady) s.RunUntil([&] { return s.SocialReady(); });
        // Guards the setup: in the in-between case social must not have finished yet, or the case
        // would only repeat the ready ones.
        ASSERT_EQ(s.SocialReady(), c.when == When::AllReady);

        Analytics::SendGameEvent(c.event, c.params);
        // Two seconds outlast the kit's and social's 0.5 s each, so an event held back would have
        // shown up by now.
        s.RunSeconds(2);  // nothing is queued for later either

        // The kit logs the event even when it is sent before the kit is ready; only the forwarding
        // is lost.
        auto logged = wy::Journal::Find("kit", "LogEvent");
        ASSERT_EQ(logged.size(), 1u);
        auto social = wy::Journal::Find("social", "LogAppEvent");
        ASSERT_EQ(social.size(), c.toSocial ? 1u : 0u);
        if (c.toSocial) {
            EXPECT_EQ(social[0]["args"]["name"], c.event);
            EXPECT_TRUE(social[0]["args"]["valueToSum"].is_null());
            EXPECT_EQ(social[0]["args"]["params"], wy::ToJson(c.params));
        }
        if (c.when == When::BeforeSocial) {
            // Social is asked once and the event is dropped on a no, while attribution does not
            // depend on social and still gets it.
            auto asked = wy::Journal::Find("social", "IsInitialized");
            ASSERT_EQ(asked.size(), 1u);
            EXPECT_EQ(asked[0]["args"]["result"], false);
        }
        auto tracked = wy::Journal::Find("attribution", "TrackEvent");
        ASSERT_EQ(tracked.size(), c.toAttribution ? 1u : 0u);
        if (c.toAttribution) {
            // The event's own name serves as its token, and the parameters are not passed along.
            EXPECT_EQ(tracked[0]["args"], (json{{"eventToken", c.event}}));
        }
    }
    // The integer stays an integer on its way.
    KitScene s;
    s.RunUntil([&] { return s.SocialReady(); });
    Analytics::SendGameEvent("reward_video_completed", {{"doubleMoney", 1}});
    // The JSON library treats 1 and 1.0 as equal, so the comparison in the loop could not tell if
    // the integer had become a float.
    EXPECT_TRUE(
        wy::Journal::Find("social", "LogAppEvent")[0]["args"]["params"]["doubleMoney"].is_number_integer());
}

TEST(AnalyticsRouting, DesignAndProgressionEventsGoStraightToTheAnalyticsSdk) {
    KitScene s;
    s.RunUntil([&] { return s.SocialReady(); });
    Analytics::SendDesignEvent("BuildAreaCompleted:2:Plaza");
    Analytics::SendProgressionEvent(wy::ProgressionStatus::Start, "Level_2", "Level_Progress");
    auto design = wy::Journal::Find("analytics", "NewDesignEvent");
    ASSERT_EQ(design.size(), 1u);
    EXPECT_EQ(design[0]["args"], (json{{"eventId", "BuildAreaCompleted:2:Plaza"}}));
    auto progression = wy::Journal::Find("analytics", "NewProgressionEvent");
    ASSERT_EQ(progression.size(), 1u);
    EXPECT_EQ(progression[0]["args"],
              (json{{"status", "Start"}, {"progression1", "Level_2"}, {"progression2", "Level_Progress"}}));
    // Nothing passes through the kit, so its hooks have nothing to forward to social.
    EXPECT_TRUE(wy::Journal::Find("kit", "LogEvent").empty());
    EXPECT_TRUE(wy::Journal::Find("social", "LogAppEvent").empty());
}

TEST(AnalyticsRouting, BadTokenKeepsAttributionOffWithOneErrorLine) {
    // Capturing begins before the scene exists, because the error is logged during start-up.
    wy::LogCapture log;
    KitScene s(R"({"attribution": {"appToken": "Not-A-Token!"}, "kit": {"initSeconds": 0}})");
    s.RunUntil([] { return wy::PublisherKit::IsInitialized(); });
    Analytics::SendGameEvent("building_completed", {{"buildingName", std::string("Tower")}});
    // One line in total: sending an event while attribution is off adds no second error.
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find("attribution stays off"), std::string::npos);
    EXPECT_FALSE(wy::AttributionSdk::IsStarted());
    auto tracked = wy::Journal::Find("attribution", "TrackEvent");
    ASSERT_EQ(tracked.size(), 1u);
    // The event still gets as far as the SDK, which journals why it went nowhere.
    EXPECT_EQ(tracked[0]["args"]["dropped"], "not started");
    for (const auto& line : log.Lines()) EXPECT_EQ(line.find("Not-A-Token!"), std::string::npos) << line;
}

}  // namespace
}  // namespace game
