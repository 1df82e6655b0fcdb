/*
 * Runs the ad manager against a simulated ad service and checks who gets the answer to a rewarded
 * video, what it says and when interstitials appear. Settings builds the service's timings and
 * outcome as JSON, AdScene starts a scene on them and steps it until the first ads can load, and
 * the tests move time on by running frames. Results come from the callbacks and from the service's
 * journal. Where the exact order of hooks matters, HookScript fires them itself while a very long
 * video stays on screen.
 */
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "game/core/PlayerConfig.h"
#include "game/services/AdManager.h"
#include "game/services/GameManagerConfig.h"
#include "platform/content/Reflection.h"
#include "platform/core/Time.h"
#include "platform/scene/Scene.h"
#include "platform/services/Journal.h"
#include "platform/services/PublisherKit.h"
#include "platform/services/ScopedServices.h"

namespace game {
namespace {

constexpr float kDt = 1.f / 60;

std::string Settings(float rewardedSeconds, const char* outcome = "completed", float loadSeconds = 0.1f) {
    return R"({"kit": {"initSeconds": 0, "mediationInitSeconds": 0},
               "ads": {"rewarded": {"loadSeconds": )" +
           std::to_string(loadSeconds) + R"(, "reloadSeconds": 0.1, "durationSeconds": )" +
           std::to_string(rewardedSeconds) + R"(, "outcome": ")" + outcome + R"("},
                       "interstitial": {"loadSeconds": 0.1, "reloadSeconds": 0.1, "durationSeconds": 0.2}}})";
}

// Fires the shown video's hooks from inside frames, one list of hooks per frame, as the ad SDK does.
class HookScript : public wy::Component {
public:
    std::vector<std::vector<std::string>> frames;
    size_t next = 0;
    // Waits until a video with a request is showing, then plays one entry of frames per update. An
    // empty script returns at once and leaves firstFrame at -1.
    void Update() override {
        if (next >= frames.size()) return;
        const wy::ShowingAd* ad = wy::AdService::Showing();
        if (!ad || !ad->request) return;
        if (next == 0) firstFrame = wy::Time::frameCount();
        for (const auto& hook : frames[next]) {
            if (hook == "reward") ad->request->onRewardReceived.Invoke(ad->adUnitId, {"reward", 1});
            if (hook == "hidden") ad->request->onAdHidden.Invoke(ad->adUnitId);
            if (hook == "failed")
                ad->request->onAdDisplayFailed.Invoke(ad->adUnitId, wy::kAdErrorDisplayFailed);
        }
        // Firing the hidden hook here does not take the video off the service, so a second entry
        // still finds it showing a frame later.
        ++next;
    }
    int64_t firstFrame = -1;
};

struct Answer {
    int frame;  // after the script's first frame
    bool earned;
    bool operator==(const Answer&) const = default;
};

struct AdScene {
    explicit AdScene(const std::string& settings) : services(settings) {
        wy::Services::Attach(scene);
        manager = scene.CreateObject("Ads")->AddComponent<AdManager>();
        for (int i = 0; i < 20 && !wy::PublisherKit::IsMediationInitialized(); ++i) scene.RunFrame(kDt);
        RunSeconds(0.2);  // the first ads load
    }
    void RunSeconds(double s) {
        // Rounds up to whole frames: 0.5 s gives 30 and 0.51 s gives 31. The 1e-6 keeps a quotient
        // a hair above a whole number from adding a frame.
        for (long i = 0, n = long(std::ceil(s / kDt - 1e-6)); i < n; ++i) scene.RunFrame(kDt);
    }
    // Declared before the scene, so it is built first and is still there while the scene and its
    // components are destroyed.
    wy::ScopedServices services;
    wy::Scene scene;
    AdManager* manager = nullptr;
};

TEST(AdManager, RewardedAnswerFollowsTheHooks) {
    struct Case {
        const char* name;
        const char* outcome;                           // the service's own ending, when not scripted
        std::vector<std::vector<std::string>> script;  // hooks fired per frame; empty: the service plays it
        std::vector<Answer> answers;                   // frames only checked for scripted cases
    };
    // A hidden hook is not answered on the spot: when the reward follows in the same frame, the
    // single answer is true. A reward one frame later misses that, so the caller hears false and
    // then true. A failure followed by hidden gives two false answers, so a caller must cope with
    // more than one.
    const std::vector<Case> cases = {
        {"reward then hidden", "", {{"reward", "hidden"}}, {{0, true}}},
        {"hidden alone", "", {{"hidden"}}, {{0, false}}},
        {"reward after hidden in the same frame", "", {{"hidden", "reward"}}, {{0, true}}},
        {"reward a frame after hidden", "", {{"hidden"}, {"reward"}}, {{0, false}, {1, true}}},
        {"failure then hidden", "", {{"failed", "hidden"}}, {{0, false}, {0, false}}},
        {"service: watched to the end", "completed", {}, {{0, true}}},
        {"service: closed early", "closed", {}, {{0, false}}},
        {"service: failed to display", "failed", {}, {{0, false}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const bool scripted = !c.script.empty();
        // A scripted video lasts 1000 s, so the service's own ending cannot add hooks during the 1
        // s the test runs.
        AdScene s(Settings(scripted ? 1000.f : 0.5f, scripted ? "completed" : c.outcome));
        auto* script = s.scene.CreateObject("Script")->AddComponent<HookScript>();
        script->frames = c.script;
        std::vector<Answer> answers;
        s.manager->ShowRewardedVideo([&](bool earned) {
            answers.push_back({int(wy::Time::frameCount() - script->firstFrame), earned});
        });
        if (scripted) {
            ASSERT_NE(wy::AdService::Showing(), nullptr);
            EXPECT_EQ(wy::AdService::Showing()->level, -1);
        }
        s.RunSeconds(1);
        // Without a script firstFrame was never set, so the frame numbers mean nothing and are
        // levelled to the table's 0.
        if (!scripted)
            for (auto& a : answers) a.frame = 0;
        EXPECT_EQ(answers, c.answers);
        EXPECT_EQ(wy::Journal::Find("ads", "ShowRewarded").size(), 1u);
    }
}

TEST(AdManager, UnshownRequestsAreNeverAnswered) {
    {
        SCOPED_TRACE("no video loaded yet");
        AdScene s(Settings(0.2f, "completed", 5.f));
        int answers = 0;
        s.manager->ShowRewardedVideo([&](bool) { ++answers; });
        // The video finishes loading within these 6 s, which shows that a request made too early
        // is dropped and not kept for later.
        s.RunSeconds(6);
        EXPECT_EQ(answers, 0);
        EXPECT_TRUE(wy::Journal::Find("ads", "ShowRewarded").empty());
    }
    {
        // The second caller replaces the first, whose video's answer then goes to nobody.
        SCOPED_TRACE("asked again while a video is on screen");
        AdScene s(Settings(0.2f));
        int first = 0, second = 0;
        s.manager->ShowRewardedVideo([&](bool) { ++first; });
        s.manager->ShowRewardedVideo([&](bool) { ++second; });
        s.RunSeconds(1);
        EXPECT_EQ(first + second, 0);
        EXPECT_EQ(wy::Journal::Find("ads", "ShowRewarded").size(), 1u);
    }
}

// A request made inside an answer, with no video ready, must not get the old video's hidden event.
TEST(AdManager, RequestFromInsideAnAnswerIsNotAnsweredByTheOldVideo) {
    AdScene s(Settings(0.2f));
    std::vector<bool> first, nested, later;
    s.manager->ShowRewardedVideo([&](bool earned) {
        first.push_back(earned);
        // The old video has just ended and the next needs 0.1 s to reload, so this request finds
        // nothing to show.
        s.manager->ShowRewardedVideo([&](bool e) { nested.push_back(e); });
    });
    // Long enough for the 0.2 s video and the 0.1 s reload, so the later request finds a video
    // ready.
    s.RunSeconds(0.5);
    EXPECT_EQ(first, std::vector<bool>{true});
    EXPECT_TRUE(nested.empty());
    s.manager->ShowRewardedVideo([&](bool e) { later.push_back(e); });
    s.RunSeconds(0.5);
    EXPECT_EQ(later, std::vector<bool>{true});
    EXPECT_TRUE(nested.empty());
}

TEST(AdManager, InterstitialIsShownLaterAndOnlyWhenAllowed) {
    struct Case {
        const char* name;
        int showInter;
        bool remoteSaysNo;  // remote data fills another record, never the game manager's
        size_t shows;
    };
    const std::vector<Case> cases = {
        {"two requests within 1.5 s", 1, false, 2},
        {"ShowInter 0", 0, false, 0},
        {"remote data says 0", 1, true, 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScopedGameManagerConfig config(PlayerConfig{c.showInter, 1});
        AdScene s(Settings(0.2f));
        if (c.remoteSaysNo) {
            std::ofstream(s.services.Dir() / "remote_config.json") << R"({"ShowInter": 0})";
            PlayerConfig currency;
            ASSERT_TRUE(wy::PublisherKit::LoadRemoteData({{"ShowInter", &currency.ShowInter}}));
            // Confirms that the remote 0 really arrived; otherwise the two shows would prove
            // nothing about the records being separate.
            ASSERT_EQ(currency.ShowInter, 0);
        }
        const double asked = wy::Time::time();
        s.manager->ShowInterstitialAd();
        s.RunSeconds(0.5);
        s.manager->ShowInterstitialAd();
        s.RunSeconds(0.9);
        EXPECT_TRUE(wy::Journal::Find("ads", "ShowInterstitial").empty()) << "nothing before 1.5 s";
        // Takes the clock to 2.4 s, past the second request's due time of 0.5 + 1.5 = 2.0 s.
        s.RunSeconds(1);
        auto shows = wy::Journal::Find("ads", "ShowInterstitial");
        ASSERT_EQ(shows.size(), c.shows);
        if (c.shows == 2) {
            EXPECT_NEAR(shows[0]["time"].get<double>() - asked, 1.5, 0.02);
            EXPECT_NEAR(shows[1]["time"].get<double>() - asked, 2.0, 0.02);
            EXPECT_EQ(shows[0]["args"]["withRequest"], false);
            EXPECT_EQ(shows[0]["args"]["level"], -1);
        }
        if (c.showInter == 0) {
            // The setting is checked before the ad service is even asked whether an ad is ready.
            EXPECT_TRUE(wy::Journal::Find("ads", "IsInterstitialReady").empty());
            bool earned = false;
            s.manager->ShowRewardedVideo([&](bool e) { earned = e; });
            s.RunSeconds(0.5);
            EXPECT_TRUE(earned) << "rewarded videos are not gated";
        }
    }
}

TEST(AdManager, FirstManagerStaysTheInstance) {
    AdScene s(Settings(0.2f));
    EXPECT_EQ(AdManager::instance.get(), s.manager);
    auto* second = s.scene.CreateObject("Second Ads");
    second->AddComponent<AdManager>();
    s.scene.RunFrame(kDt);
    EXPECT_EQ(s.scene.Find("Second Ads"), nullptr) << "a duplicate destroys its own object";
    EXPECT_EQ(AdManager::instance.get(), s.manager);

    s.scene.Destroy(s.manager->gameObject());
    s.scene.RunFrame(kDt);
    EXPECT_FALSE(AdManager::instance);
    // With its holder destroyed the instance is empty again, and the next manager takes it as soon
    // as it is added, with no frame run in between.
    auto* next = s.scene.CreateObject("Next Ads")->AddComponent<AdManager>();
    EXPECT_EQ(AdManager::instance.get(), next);
}

TEST(AdManager, RegistersItsSceneFields) {
    // Fields are looked up by name as strings, so the compiler cannot notice a renamed or dropped
    // registration.
    const wy::TypeInfo* info = wy::TypeRegistry::Find("AdManager");
    ASSERT_NE(info, nullptr);
    for (const char* field : {"rewardedAdID", "interstitialAdID", "bannerAdID"})
        EXPECT_NE(info->FindField(field), nullptr) << field;
}

}  // namespace
}  // namespace game
