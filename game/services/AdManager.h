#pragma once
#include <functional>
#include <memory>
#include <string>

#include "game/core/ExecutionOrder.h"
#include "platform/content/Reflection.h"
#include "platform/core/Ref.h"
#include "platform/routine/Routine.h"
#include "platform/scene/Component.h"
#include "platform/services/AdService.h"

namespace game {

// The one way the game shows full-screen ads: interstitials at moments of accomplishment, and
// rewarded videos answered with whether the reward was earned.
class AdManager : public wy::Component {
public:
    using RewardCallback = std::function<void(bool)>;

    // Ad unit identifiers of the scene; the ad service takes its units from its own settings.
    std::string rewardedAdID;
    std::string interstitialAdID;
    std::string bannerAdID;

    static inline wy::Ref<AdManager> instance;

    RewardCallback rewardCallbackAction;  // the caller waiting for the current rewarded video
    bool isRewardedEventReceived = false;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

    // Answers true once the reward arrives, or false when the ad hides or fails without it. Nothing
    // happens and the callback is never called when no video is ready.
    void ShowRewardedVideo(RewardCallback callback);
    // Shows an interstitial 1.5 s later when one is ready and the game manager's config allows it.
    void ShowInterstitialAd();

private:
    void LateCallInterAd();
    void OnRewarded(const std::string& adUnitId, const wy::AdReward& reward);
    void OnFailedToDisplay(const std::string& adUnitId, int errorCode);
    void OnHidden(const std::string& adUnitId);
    wy::Routine WaitForRewardCallback();
    void CreateRewardedRequest();
    void Answer(bool earned);

    std::shared_ptr<wy::AdShowRequest> _rewardedAdRequest;
    // The stored callback's video was shown; hooks of an earlier show must not answer a newer caller.
    bool rewardedVideoShown_ = false;
    int rewardedRequestSerial_ = 0;

    WY_COMPONENT(AdManager, order::kAdManager, rewardedAdID, interstitialAdID, bannerAdID,
                 isRewardedEventReceived)
};

}  // namespace game
