/*
 * Shows interstitials and rewarded videos through the ad service and turns the service's events
 * into one yes or no for the waiting caller. A single request object with its hooks serves every
 * rewarded show. Each show stores its callback, clears the reward flag and takes a new serial; a
 * reward answers at once, while a hidden or failed ad waits until the end of the frame before it
 * answers no.
 */
#include "game/services/AdManager.h"

#include "game/core/Singleton.h"
#include "game/services/GameManagerConfig.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Scene.h"

namespace game {

namespace {
constexpr float kInterstitialDelay = 1.5f;
constexpr int kNoLevel = -1;
}  // namespace

void AdManager::Awake() {
    singleton::Claim(*this);
}

void AdManager::Start() {
    if (!singleton::IsInstance(*this)) return;
    // A video asked for earlier has already built the request; keeping it avoids a second set of
    // hooks.
    if (!_rewardedAdRequest) CreateRewardedRequest();
}

void AdManager::OnDestroy() {
    singleton::Release(*this);
}

void AdManager::CreateRewardedRequest() {
    _rewardedAdRequest = std::make_shared<wy::AdShowRequest>();
    // The request may outlive this manager inside the service; the hooks then do nothing.
    wy::Ref<AdManager> self(this);
    _rewardedAdRequest->onRewardReceived.Add([self](const std::string& unit, const wy::AdReward& reward) {
        if (self) self->OnRewarded(unit, reward);
    });
    _rewardedAdRequest->onAdDisplayFailed.Add([self](const std::string& unit, int code) {
        if (self) self->OnFailedToDisplay(unit, code);
    });
    _rewardedAdRequest->onAdHidden.Add([self](const std::string& unit) {
        if (self) self->OnHidden(unit);
    });
}

void AdManager::ShowRewardedVideo(RewardCallback callback) {
    rewardCallbackAction = std::move(callback);
    isRewardedEventReceived = false;
    rewardedVideoShown_ = false;
    // A wait begun under serial 4 finds 5 here after the frame and stays silent, so it cannot
    // answer the newer caller.
    ++rewardedRequestSerial_;
    if (!_rewardedAdRequest) CreateRewardedRequest();  // asked before this manager's first frame
    if (!wy::AdService::IsRewardedReady()) return;
    // Set before the service is called, so that a hook fired from inside the call is not ignored.
    rewardedVideoShown_ = true;
    wy::AdService::ShowRewarded(_rewardedAdRequest, kNoLevel);
}

void AdManager::ShowInterstitialAd() {
    // Only the exact value 1 lets interstitials through.
    if (GameManagerConfig().ShowInter != 1) return;
    if (wy::AdService::IsInterstitialReady()) Invoke(&AdManager::LateCallInterAd, kInterstitialDelay);
}

void AdManager::LateCallInterAd() {
    wy::AdService::ShowInterstitial(nullptr, kNoLevel);
}

void AdManager::OnRewarded(const std::string&, const wy::AdReward&) {
    if (!rewardedVideoShown_) return;
    isRewardedEventReceived = true;
    Answer(true);
}

void AdManager::OnFailedToDisplay(const std::string&, int) {
    if (rewardedVideoShown_) StartRoutine(WaitForRewardCallback());
}

void AdManager::OnHidden(const std::string&) {
    if (rewardedVideoShown_) StartRoutine(WaitForRewardCallback());
}

wy::Routine AdManager::WaitForRewardCallback() {
    const int serial = rewardedRequestSerial_;
    // A reward fired later in this same frame still counts.
    co_await wy::EndOfFrame{};
    if (serial == rewardedRequestSerial_ && !isRewardedEventReceived) Answer(false);
}

void AdManager::Answer(bool earned) {
    // A copy: the callback may ask for the next video, which replaces the stored one.
    RewardCallback callback = rewardCallbackAction;
    if (callback) callback(earned);
}

}  // namespace game
