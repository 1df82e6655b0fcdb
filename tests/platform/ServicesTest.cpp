#include <cmath>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "platform/content/Reflection.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/scene/Scene.h"
#include "platform/services/AdService.h"
#include "platform/services/AnalyticsSdk.h"
#include "platform/services/AttributionComponent.h"
#include "platform/services/AttributionSdk.h"
#include "platform/services/Journal.h"
#include "platform/services/PublisherKit.h"
#include "platform/services/ScopedServices.h"
#include "platform/services/ServiceDriver.h"
#include "platform/services/SocialSdk.h"

namespace wy {
namespace {

constexpr float kDt = 1.f / 60;

// The stand-ins alone: no game load hook runs.
ServicesOptions Bare() {
    return {.runLoadHooks = false};
}

// The delays follow one another: the kit is up at 0.5 s (frame 30), mediation at 0.75 s (frame
// 45), and both ads are loaded at 1.25 s (frame 75). Many tests below count on these numbers, so a
// change here moves their expected frames. The outcomes are pasted in as they are and must need no
// JSON escaping.
std::string Quick(const std::string& rewardedOutcome = "completed",
                  const std::string& interstitialOutcome = "completed") {
    return R"({"kit": {"initSeconds": 0.5, "mediationInitSeconds": 0.25},
               "social": {"initSeconds": 0.5},
               "ads": {"rewarded": {"loadSeconds": 0.5, "reloadSeconds": 1, "durationSeconds": 1, "outcome": ")" +
           rewardedOutcome + R"("},
                       "interstitial": {"loadSeconds": 0.5, "reloadSeconds": 1, "durationSeconds": 1, "outcome": ")" +
           interstitialOutcome + R"("}}})";
}

void RunSeconds(Scene& scene, double seconds) {
    // Part of a frame is rounded up to a whole one: 0.5 s is 30 frames and 0.1 s is 6. Taking off
    // 1e-6 first keeps a quotient that lands a hair above a whole number from costing an extra
    // frame.
    for (long i = 0, n = long(std::ceil(seconds / kDt - 1e-6)); i < n; ++i) scene.RunFrame(kDt);
}

// The condition is tested before each frame, so nothing runs if it already holds, and once more at
// the end, so it should have no side effects. The default limit of 600 frames is 10 s; false means
// the limit was reached first.
template <class Pred>
bool RunUntil(Scene& scene, Pred done, int maxFrames = 600) {
    for (int i = 0; i < maxFrames && !done(); ++i) scene.RunFrame(kDt);
    return done();
}

// Records each hook of a request as "hook@frame".
struct HookLog {
    std::vector<std::string> calls;
    // The hooks keep a pointer to this log, so the log has to stay in place until the last hook
    // has run. Several requests may come from one log; their calls then mix in the order they
    // happen. A failure code keeps its sign, as in "failed-3@76".
    std::shared_ptr<AdShowRequest> Request() {
        auto r = std::make_shared<AdShowRequest>();
        auto at = [this](const std::string& what) {
            calls.push_back(what + "@" + std::to_string(Time::frameCount()));
        };
        r->onAdDisplayed.Add([at](const std::string&) { at("displayed"); });
        r->onRewardReceived.Add([at](const std::string&, const AdReward& reward) {
            at("reward" + std::to_string(reward.amount));
        });
        r->onAdHidden.Add([at](const std::string&) { at("hidden"); });
        r->onAdDisplayFailed.Add([at](const std::string&, int code) { at("failed" + std::to_string(code)); });
        return r;
    }
};

TEST(Services, KitAndMediationStartAfterTheirDelaysInGameTime) {
    ScopedServices services(Quick(), Bare());
    Scene scene;
    Services::Attach(scene);
    std::vector<int64_t> kitFrames, mediationFrames;
    PublisherKit::AddInitializedCallback([&] { kitFrames.push_back(Time::frameCount()); });
    PublisherKit::RunWhenMediationInitialized([&] { mediationFrames.push_back(Time::frameCount()); });

    // One frame short of the kit's delay, to pin the start to frame 30 exactly.
    for (int i = 0; i < 29; ++i) scene.RunFrame(kDt);
    EXPECT_FALSE(PublisherKit::IsInitialized());
    scene.RunFrame(kDt);  // 30 frames: 0.5 s
    EXPECT_EQ(kitFrames, std::vector<int64_t>{30});
    EXPECT_TRUE(mediationFrames.empty());
    // The mediation delay begins when the kit is up: 30 + 15 frames gives 45. The rest of the
    // second shows that neither callback fires again.
    RunSeconds(scene, 1);
    EXPECT_EQ(kitFrames.size(), 1u);
    EXPECT_EQ(mediationFrames, std::vector<int64_t>{45});

    // Added once ready, a callback runs at once.
    int late = 0;
    PublisherKit::AddInitializedCallback([&] { ++late; });
    PublisherKit::RunWhenMediationInitialized([&] { ++late; });
    EXPECT_EQ(late, 2);

    auto initialized = Journal::Find("kit", "Initialized");
    ASSERT_EQ(initialized.size(), 1u);
    // The clock adds up float steps, so the time is compared with a tolerance.
    EXPECT_NEAR(initialized[0]["time"].get<double>(), 0.5, 1e-4);
}

// The service's own pacing: each ready query says why not, a show asked for while allowed still
// obeys the rules when it comes, and a rewarded video resets the gap as an interstitial does.
TEST(Services, InterstitialPacingWaitsForItsLevelItsFirstTimeAndItsGap) {
    ScopedServices services(R"({"kit": {"initSeconds": 0.25, "mediationInitSeconds": 0.25},
        "ads": {"rewarded": {"loadSeconds": 0.25, "reloadSeconds": 0.25, "durationSeconds": 0.5},
                "interstitial": {"loadSeconds": 0.25, "reloadSeconds": 0.25, "durationSeconds": 0.5,
                                 "firstAfterSeconds": 3, "minGapSeconds": 2, "fromLevel": 1}}})",
                            Bare());
    Scene scene;
    Services::Attach(scene);
    AnalyticsSdk::Initialize();
    // Reads the reason from the journal line of the latest ready query, so a query has to come
    // first. A line without "why" means the ad was ready.
    auto why = [] {
        auto lines = Journal::Find("ads", "IsInterstitialReady");
        return lines.back()["args"].value("why", std::string("ready"));
    };
    // Kit, mediation and loading take 0.25 s each, so the ad has been loaded since 0.75 s and
    // pacing alone holds it back.
    RunSeconds(scene, 1.0);
    EXPECT_FALSE(AdService::IsInterstitialReady());
    EXPECT_EQ(why(), "level 0 is before level 1");
    AnalyticsSdk::NewProgressionEvent(ProgressionStatus::Start, "Level_1", "Level_Progress");
    // Starting a lower level afterwards does not lower the level used for pacing; the highest one
    // reached counts. With the level rule met, the time rule is the next to answer.
    AnalyticsSdk::NewProgressionEvent(ProgressionStatus::Start, "Level_0", "Level_Progress");
    EXPECT_FALSE(AdService::IsInterstitialReady()) << "the list wrapped: the player is past level 1";
    EXPECT_EQ(why(), "first one after 3.0 s, now 1.0 s");
    RunSeconds(scene, 2.0);
    ASSERT_TRUE(AdService::IsInterstitialReady()) << why();
    AdService::ShowInterstitial(nullptr, -1);
    ASSERT_TRUE(RunUntil(scene, [] { return AdService::Showing() == nullptr; }));
    // The gap runs from the end of the ad, not its start: half a second after it left the screen
    // the reason says 0.5 s. The reload takes 0.25 s, so loading is not what holds it back.
    RunSeconds(scene, 0.5);  // loaded again, still inside the gap
    EXPECT_FALSE(AdService::IsInterstitialReady());
    // rfind with position 0 matches at the start alone, so this tests a prefix and leaves the rest
    // of the reason open.
    EXPECT_EQ(why().rfind("gap of 2.0 s, 0.5 s since the last ad", 0), 0u) << why();

    HookLog log;
    AdService::ShowInterstitial(log.Request(), -1);
    // Six frames are enough, since a refused show reports its failure on the next frame.
    RunSeconds(scene, 0.1);
    EXPECT_EQ(Journal::Find("ads", "ShowInterstitial")
                  .back()["args"]["result"]
                  .get<std::string>()
                  .rfind("paced: gap", 0),
              0u);
    EXPECT_EQ(log.calls.size(), 1u) << "refused as not ready";

    // 0.5 + 0.1 + 1.5 s makes 2.1 s since the ad ended, just past the gap of 2.
    RunSeconds(scene, 1.5);
    EXPECT_TRUE(AdService::IsInterstitialReady()) << why();
    ASSERT_TRUE(AdService::IsRewardedReady());
    AdService::ShowRewarded(nullptr, -1);
    ASSERT_TRUE(RunUntil(scene, [] { return AdService::Showing() == nullptr; }));
    // The interstitial itself is still loaded here; the rewarded video started the gap again, as
    // the reason below confirms.
    EXPECT_FALSE(AdService::IsInterstitialReady()) << "a rewarded video counts for the gap";
    EXPECT_EQ(why().rfind("gap of 2.0 s", 0), 0u) << why();
    std::ifstream kept(services.Dir() / "ad_pacing.json");
    std::string line;
    // The whole line is compared, so it also shows that the highest level is all that is kept. The
    // later start of Level_0 did not replace the 1.
    std::getline(kept, line);
    EXPECT_EQ(line, R"({"highestLevel":1})") << "the next run starts from the highest level";
}

TEST(Services, AdsLoadThenReloadAfterEachShow) {
    ScopedServices services(Quick(), Bare());
    Scene scene;
    Services::Attach(scene);
    RunSeconds(scene, 0.75);  // mediation up
    EXPECT_FALSE(AdService::IsRewardedReady());
    RunSeconds(scene, 0.5);  // load time
    EXPECT_TRUE(AdService::IsRewardedReady());
    EXPECT_TRUE(AdService::IsInterstitialReady());

    AdService::ShowRewarded(nullptr, -1);
    EXPECT_FALSE(AdService::IsRewardedReady());
    EXPECT_FALSE(AdService::IsInterstitialReady()) << "nothing else shows while an ad is on screen";
    ASSERT_TRUE(RunUntil(scene, [] { return AdService::Showing() == nullptr; }));
    // Loading is separate for each kind. The interstitial was not shown and is ready again once
    // the screen is free, while the rewarded ad has been used up and must reload.
    EXPECT_TRUE(AdService::IsInterstitialReady());
    EXPECT_FALSE(AdService::IsRewardedReady());
    // 54 frames, then 6 more below: the reload ends 60 frames, or 1 s, after the show did.
    RunSeconds(scene, 0.9);
    EXPECT_FALSE(AdService::IsRewardedReady());
    RunSeconds(scene, 0.1);
    EXPECT_TRUE(AdService::IsRewardedReady());
}

TEST(Services, HeadlessShowsEndWithTheirSettingsOutcome) {
    struct Case {
        const char* name;
        AdKind kind;
        const char* outcome;
        bool showTwice;  // a second show while the first is on screen
        // The expected calls in order. The tick that displays the ad already counts towards its
        // duration, so 60 ticks run from frame 76 to 135. A reward comes before "hidden" in the
        // same frame, and an ad that fails to display gives neither.
        std::vector<std::string> hooks;
    };
    // Ready at frame 75; shown there, displayed at the next tick, done after 1 s of ticks.
    const std::vector<Case> cases = {
        {"rewarded watched",
         AdKind::Rewarded,
         "completed",
         false,
         {"displayed@76", "reward1@135", "hidden@135"}},
        {"rewarded closed early", AdKind::Rewarded, "closed", false, {"displayed@76", "hidden@135"}},
        {"rewarded fails to display", AdKind::Rewarded, "failed", false, {"failed-3@76"}},
        {"interstitial watched", AdKind::Interstitial, "completed", false, {"displayed@76", "hidden@135"}},
        {"second show while one is on screen",
         AdKind::Interstitial,
         "completed",
         true,
         {"failed-2@76", "displayed@76", "hidden@135"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedServices services(Quick(c.outcome, c.outcome), Bare());
        Scene scene;
        Services::Attach(scene);
        RunSeconds(scene, 1.25);
        // The frame numbers in the table hold only if the show is asked for at frame 75. The count
        // starts again for each case.
        ASSERT_EQ(Time::frameCount(), 75);
        HookLog log;
        auto show = c.kind == AdKind::Rewarded ? &AdService::ShowRewarded : &AdService::ShowInterstitial;
        show(log.Request(), -1);
        // Both requests write to one log. The refused one fails with -2 at the next tick, ahead of
        // the "displayed" of the running ad, which is not disturbed.
        if (c.showTwice) show(log.Request(), 3);
        EXPECT_TRUE(log.calls.empty()) << "a show never calls back from inside Show";
        RunSeconds(scene, 2);
        EXPECT_EQ(log.calls, c.hooks);
    }
}

TEST(Services, ShowWithNothingLoadedFailsOnTheNextFrame) {
    ScopedServices services(Quick(), Bare());
    Scene scene;
    Services::Attach(scene);
    // One frame first, so the request is made at frame 1 and its failure falls on frame 2.
    scene.RunFrame(kDt);
    HookLog log;
    AdService::ShowRewarded(log.Request(), -1);
    EXPECT_TRUE(log.calls.empty());
    scene.RunFrame(kDt);
    EXPECT_EQ(log.calls, std::vector<std::string>{"failed-1@2"});
    auto shows = Journal::Find("ads", "ShowRewarded");
    ASSERT_EQ(shows.size(), 1u);
    EXPECT_EQ(shows[0]["args"]["result"], "not ready");
}

TEST(Services, WindowedAdWaitsForTheCloseButton) {
    // Switches to windowed mode for this test. The destructor switches back even when an ASSERT
    // leaves early, so later tests are headless again. Declared before the services, it is
    // destroyed after them.
    struct Headless {
        Headless() { Application::isHeadless = false; }
        ~Headless() { Application::isHeadless = true; }
    } windowed;
    ScopedServices services(Quick(), Bare());
    Scene scene;
    Services::Attach(scene);
    RunSeconds(scene, 1.25);
    HookLog log;

    AdService::ShowRewarded(log.Request(), -1);
    RunSeconds(scene, 0.5);
    ASSERT_NE(AdService::Showing(), nullptr);
    EXPECT_EQ(AdService::Showing()->kind, AdKind::Rewarded);
    // 30 ticks, frames 76 to 105, have used half of the 1 s duration.
    EXPECT_NEAR(AdService::Showing()->timeLeft, 0.5f, 1e-4);
    EXPECT_FALSE(AdService::Showing()->canClose());
    EXPECT_TRUE(AdService::Close());  // early: no reward
    // Close calls the hook at once, with no frame in between, so "hidden" carries the current
    // frame 105. Closing before the time is up gives no reward.
    EXPECT_EQ(log.calls, (std::vector<std::string>{"displayed@76", "hidden@105"}));

    log.calls.clear();
    // The early close still used up the ad, so the 1 s reload has to pass before the next show.
    RunSeconds(scene, 1);
    AdService::ShowRewarded(log.Request(), -1);
    RunSeconds(scene, 3);
    ASSERT_NE(AdService::Showing(), nullptr) << "windowed, the ad stays until it is closed";
    EXPECT_TRUE(AdService::Showing()->canClose());
    EXPECT_TRUE(AdService::Close());
    // Once the ad has run its full second, closing it leaves displayed, reward and hidden in that
    // order. The frames are left out of the comparison here.
    ASSERT_EQ(log.calls.size(), 3u);
    EXPECT_EQ(log.calls[1].substr(0, 7), "reward1");
    EXPECT_EQ(log.calls[2].substr(0, 6), "hidden");
    EXPECT_EQ(AdService::Showing(), nullptr);
}

TEST(Services, BannerAppearsOnceMediationIsUp) {
    ScopedServices services(Quick(), Bare());
    Scene scene;
    Services::Attach(scene);
    // A banner asked for too early is remembered: it appears at 0.75 s without a second call.
    AdService::ShowBanner();
    EXPECT_FALSE(AdService::BannerVisible());
    RunSeconds(scene, 0.75);
    EXPECT_TRUE(AdService::BannerVisible());
}

TEST(Services, SdksRefuseCallsBeforeTheyAreUp) {
    ScopedServices services(Quick(), Bare());
    Scene scene;
    Services::Attach(scene);
    LogCapture log;

    SocialSdk::LogAppEvent("early", std::nullopt, {{"n", 1}});
    AnalyticsSdk::NewDesignEvent("early:design");
    AttributionSdk::TrackEvent(AttributionEvent("early"));
    AttributionConfig config(Services::Settings().attributionAppToken, AttributionEnvironment::Production,
                             true);
    EXPECT_FALSE(AttributionSdk::Start(config)) << "no attribution object in the scene";
    // One error for each refused call: the three events and the attribution start.
    EXPECT_EQ(log.Errors().size(), 4u);

    bool socialDone = false;
    // Social start-up takes the 0.5 s from the settings, which is why frames have to run before
    // the later calls.
    SocialSdk::Init([&] { socialDone = true; });
    AnalyticsSdk::Initialize();
    // Attribution looks for its object by this name, so the object must be in the scene before
    // Start can succeed.
    scene.CreateObject(AttributionSdk::kObjectName)->AddComponent<AttributionComponent>();
    EXPECT_TRUE(AttributionSdk::Start(config));
    RunSeconds(scene, 0.5);
    EXPECT_TRUE(socialDone);
    log.Clear();
    SocialSdk::LogAppEvent("late", 2.5f, {{"n", 1}});
    AnalyticsSdk::NewDesignEvent("late:design");
    AttributionSdk::TrackEvent(AttributionEvent("late"));
    EXPECT_TRUE(log.Errors().empty());

    for (auto [sdk, op] : {std::pair{"social", "LogAppEvent"},
                           {"analytics", "NewDesignEvent"},
                           {"attribution", "TrackEvent"}}) {
        SCOPED_TRACE(sdk);
        // A refused call is journalled as well, marked "dropped". The first entry is therefore the
        // early call and the second the accepted one.
        auto calls = Journal::Find(sdk, op);
        ASSERT_EQ(calls.size(), 2u);
        EXPECT_TRUE(calls[0]["args"].contains("dropped"));
        EXPECT_FALSE(calls[1]["args"].contains("dropped"));
    }
    EXPECT_EQ(Journal::Find("social", "LogAppEvent")[1]["args"]["valueToSum"], 2.5);
}

TEST(Services, JournalFileMatchesLastAndNeverHoldsTheToken) {
    const std::string token = "abcd1234wxyz";
    // Runs one fixed session and returns the journal file's text. Both runs below use it, so any
    // difference between them comes from the services. The ad is shown once loaded, at 1.25 s, and
    // the last 1.5 s cover its end.
    auto script = [&](ScopedServices& services) {
        Scene scene;
        Services::Attach(scene);
        scene.CreateObject(AttributionSdk::kObjectName)->AddComponent<AttributionComponent>();
        RunSeconds(scene, 1.25);
        AttributionSdk::Start(AttributionConfig(token, AttributionEnvironment::Production));
        AdService::ShowRewarded(nullptr, -1);
        RunSeconds(scene, 1.5);
        std::ifstream in(services.JournalFile());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    };
    // The opening brace of Quick() is cut off so that its groups continue the object begun with
    // the attribution group. The token has twelve lowercase letters and digits, the form the
    // settings accept.
    std::string settings = R"({"attribution": {"appToken": ")" + token + R"("}, )" + Quick().substr(1);
    std::string first, second;
    {
        ScopedServices services(settings, Bare());
        first = script(services);
        auto lines = Journal::ReadFile(services.JournalFile());
        // Also makes sure that the last three lines taken below exist.
        ASSERT_GE(lines.size(), 8u);
        EXPECT_EQ(nlohmann::json(lines), Journal::Last(int(lines.size())));
        EXPECT_EQ(Journal::Last(3), nlohmann::json(std::vector(lines.end() - 3, lines.end())));
        // Asking for no lines gives an empty array, not null, and asking for more than there are
        // gives all of them.
        EXPECT_EQ(Journal::Last(0), nlohmann::json::array());
        EXPECT_EQ(Journal::Last(100000).size(), lines.size());
        for (size_t i = 0; i < lines.size(); ++i) {
            // Numbering starts at 1 and has no holes. Times may repeat, since several lines can be
            // written in one frame, but they do not go back.
            EXPECT_EQ(lines[i]["seq"], i + 1);
            if (i) {
                EXPECT_GE(lines[i]["time"].get<double>(), lines[i - 1]["time"].get<double>());
            }
        }
        auto start = Journal::Find("attribution", "Start");
        ASSERT_EQ(start.size(), 1u);
        EXPECT_EQ(start[0]["args"]["appToken"], "********wxyz");
    }
    {
        ScopedServices services(settings, Bare());
        second = script(services);
    }
    EXPECT_EQ(first.find(token), std::string::npos);
    // The second run has its own ScopedServices, so line numbers and clock must start afresh.
    // Wall-clock times or paths that differ between runs would break this if they got into a line.
    EXPECT_EQ(first, second) << "a headless run writes the same journal every time";
}

TEST(Services, RemoteDataFillsOnlyWholeNumbers) {
    ScopedServices services(R"({"kit": {"remoteConfigFile": "remote.json"}})", Bare());
    // The fields start at 1 so that a 0 from the file can be told from a field left alone.
    struct Record {
        int a = 1, b = 1, c = 1;
    } r;
    LogCapture log;
    EXPECT_FALSE(PublisherKit::LoadRemoteData({{"a", &r.a}, {"b", &r.b}, {"c", &r.c}}));
    EXPECT_TRUE(log.Errors().empty()) << "no remote file is not a fault";
    // Written after the services started, so the file is read at the call and not at start-up.
    std::ofstream(services.Dir() / "remote.json") << R"({"a": 0, "b": "yes", "d": 5})";
    // The result is false although "a" was filled: good values are kept, while "b" has the wrong
    // kind and "c" is absent. Only "b" is logged; an absent key and the unasked "d" pass without
    // an error.
    EXPECT_FALSE(PublisherKit::LoadRemoteData({{"a", &r.a}, {"b", &r.b}, {"c", &r.c}}));
    EXPECT_EQ(r.a, 0);
    EXPECT_EQ(r.b, 1);
    EXPECT_EQ(r.c, 1);
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find("\"b\" wants a whole number"), std::string::npos);
}

TEST(Services, ContentCanPlaceTheDriverAndTheAttributionComponent) {
    for (const char* type : {"ServiceDriver", "AttributionComponent"})
        EXPECT_NE(TypeRegistry::Find(type), nullptr) << type;
    ScopedServices services(Quick(), Bare());
    Scene scene;
    auto* placed = scene.CreateObject("Placed")->AddComponent<ServiceDriver>();
    // Attach returns the driver that content placed and does not add its own, and calling it again
    // changes nothing.
    EXPECT_EQ(Services::Attach(scene), placed);
    Services::Attach(scene);
    RunSeconds(scene, 0.5);
    EXPECT_TRUE(PublisherKit::IsInitialized());
    scene.CreateObject("Second")->AddComponent<ServiceDriver>();
    RunSeconds(scene, 0.25);
    EXPECT_TRUE(PublisherKit::IsMediationInitialized());
    // 30 frames with one driver and 15 with two give 0.75 s. If both drivers moved the clock it
    // would read 1.0.
    EXPECT_NEAR(Services::Clock(), 0.75, 1e-4) << "two drivers still tick once a frame";
}

TEST(Services, FramesWithoutADriverAreReported) {
    ScopedServices services(Quick(), Bare());
    Scene scene;
    LogCapture log;
    // No Attach here, so nothing ticks the services. Five frames with a query in each still give
    // one error, not five.
    for (int i = 0; i < 5; ++i) {
        scene.RunFrame(kDt);
        AdService::IsRewardedReady();
    }
    ASSERT_EQ(log.Errors().size(), 1u);
    EXPECT_NE(log.Errors()[0].find("no ServiceDriver"), std::string::npos);
}

}  // namespace
}  // namespace wy
