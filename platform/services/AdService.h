#pragma once
#include <memory>
#include <optional>
#include <string>

#include "platform/content/FieldTraits.h"
#include "platform/services/CallbackList.h"
#include "platform/services/EventParams.h"

namespace wy {

enum class AdKind { Rewarded, Interstitial };
WY_ENUM(AdKind, Rewarded, Interstitial)

struct AdReward {
    std::string label;
    int amount = 0;
};

// Error codes of the display-failed hook.
constexpr int kAdErrorNotReady = -1;        // nothing loaded to show
constexpr int kAdErrorAnotherShowing = -2;  // an ad is already on screen
constexpr int kAdErrorDisplayFailed = -3;   // the loaded ad failed to play

// A show request: the hooks the service fires for that show, on the main thread, each with the ad
// unit identifier.
struct AdShowRequest {
    CallbackList<const std::string&> onAdDisplayed;
    CallbackList<const std::string&> onAdClicked;
    CallbackList<const std::string&> onAdHidden;
    CallbackList<const std::string&, int> onAdDisplayFailed;  // error code
    CallbackList<const std::string&, const AdReward&> onRewardReceived;
    bool sendAnalyticsEvents = true;  // lets the service report the show to its own analytics
    EventParams eventParams;
};

struct BannerRequest {
    EventParams eventParams;
};

// The ad on screen, for the window's overlay: the countdown, then a close button.
struct ShowingAd {
    AdKind kind = AdKind::Interstitial;
    std::string adUnitId;
    int level = -1;
    float durationSeconds = 0.f;
    float timeLeft = 0.f;
    std::shared_ptr<AdShowRequest> request;  // null for a show without one
    bool canClose() const { return timeLeft <= 0.f; }
};

// The publisher kit's advertising service. Ads start loading once ad mediation is initialised, are
// ready after their load time and again some time after each show; interstitials also follow the
// settings' pacing (a first one only so long after start, a gap after each ad, none before a level), and
// every ready query journals why an ad is not ready. A show never calls back from
// inside Show: its hooks fire from the frame loop. Headless, a shown ad ends by itself after its
// duration with the outcome the settings give; windowed, it waits for Close() or Finish().
class AdService {
public:
    static bool IsRewardedReady();
    static void ShowRewarded(std::shared_ptr<AdShowRequest> request, int level);
    static bool IsInterstitialReady();
    static void ShowInterstitial(std::shared_ptr<AdShowRequest> request, int level);
    static void ShowBanner(const BannerRequest* request = nullptr);

    // The window's side.
    static const ShowingAd* Showing();
    // The close button: before the countdown ends it closes the ad early (no reward).
    static bool Close();
    // Plays the ad to its end now: a rewarded ad gives its reward, then hides.
    static bool Finish();
    // A tap on the ad.
    static bool Click();
    // Someone closes the ads (a bot playing headless): a headless ad then waits for Close() or Finish()
    // as a windowed one does, instead of ending by itself.
    static void SetClosedByPlayer(bool closedByPlayer);
    // Requested and mediation initialised; no operation of the game hides it.
    static bool BannerVisible();

private:
    friend class Services;
    friend class PublisherKit;
    friend class AnalyticsSdk;
    static void Reset();
    // The kit reads the player's level from the progression starts the game reports, for pacing: the
    // highest one started, kept in the save directory (ad_pacing.json).
    static void NoteProgression(bool started, const std::string& progression1);
    static void Tick(float dt);
    static void OnMediationInitialized();
};

}  // namespace wy
