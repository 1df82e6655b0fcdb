#include "platform/services/AdService.h"

#include <vector>

#include "platform/core/Time.h"
#include "platform/services/Journal.h"
#include "platform/services/Services.h"

namespace wy {
namespace {

struct Slot {
    bool loading = false;
    bool ready = false;
    double readyAt = 0.0;
};

struct PendingFailure {
    AdKind kind;
    std::shared_ptr<AdShowRequest> request;
    int code;
    bool consumedAd;  // a loaded ad was used up, so a new one loads
};

struct AdState {
    Slot slots[2];
    std::optional<ShowingAd> showing;
    bool displayedFired = false;
    std::vector<PendingFailure> failures;
    bool bannerRequested = false;
    bool mediationReady = false;
};

AdState& State() {
    static AdState state;
    return state;
}

const char* KindName(AdKind kind) {
    return kind == AdKind::Rewarded ? "rewarded" : "interstitial";
}

const AdUnitSettings& Unit(AdKind kind) {
    return kind == AdKind::Rewarded ? Services::Settings().rewarded : Services::Settings().interstitial;
}

Slot& SlotOf(AdKind kind) {
    return State().slots[kind == AdKind::Rewarded ? 0 : 1];
}

void StartLoading(AdKind kind, float afterSeconds) {
    Slot& slot = SlotOf(kind);
    slot.ready = false;
    slot.loading = true;
    slot.readyAt = Services::Clock() + afterSeconds;
}

bool IsReady(AdKind kind, const char* op) {
    Services::NoteUse();
    bool ready = SlotOf(kind).ready && !State().showing;
    Journal::Append("ads", op, {{"result", ready}});
    return ready;
}

void Show(AdKind kind, std::shared_ptr<AdShowRequest> request, int level, const char* op) {
    Services::NoteUse();
    AdState& s = State();
    const AdUnitSettings& unit = Unit(kind);
    Slot& slot = SlotOf(kind);
    const char* result = "showing";
    if (s.showing) {
        result = "another ad is showing";
        s.failures.push_back({kind, request, kAdErrorAnotherShowing, false});
    } else if (!slot.ready) {
        result = "not ready";
        s.failures.push_back({kind, request, kAdErrorNotReady, false});
    } else if (unit.outcome == AdOutcome::Failed) {
        result = "display failed";
        slot.ready = false;
        s.failures.push_back({kind, request, kAdErrorDisplayFailed, true});
    } else {
        slot.ready = false;
        s.showing =
            ShowingAd{kind, unit.adUnitId, level, unit.durationSeconds, unit.durationSeconds, request};
        s.displayedFired = false;
    }
    Journal::Append("ads", op,
                    {{"adUnitId", unit.adUnitId},
                     {"level", level},
                     {"withRequest", request != nullptr},
                     {"result", result}});
}

void FireDisplayed() {
    AdState& s = State();
    if (!s.showing || s.displayedFired) return;
    s.displayedFired = true;
    ShowingAd ad = *s.showing;
    Journal::Append("ads", "AdDisplayed", {{"kind", KindName(ad.kind)}, {"adUnitId", ad.adUnitId}});
    if (!ad.request || ad.request->sendAnalyticsEvents) {
        EventParams params = ad.request ? ad.request->eventParams : EventParams{};
        params["adType"] = std::string(KindName(ad.kind));
        params["level"] = ad.level;
        Journal::Append("ads", "AnalyticsEvent", {{"name", "ad_displayed"}, {"params", ToJson(params)}});
    }
    if (ad.request) ad.request->onAdDisplayed.Invoke(ad.adUnitId);
}

// Takes the ad off screen first, so a hook may ask for the next show.
void EndShow(bool watchedToEnd) {
    AdState& s = State();
    if (!s.showing) return;
    FireDisplayed();
    ShowingAd ad = std::move(*s.showing);
    s.showing.reset();
    StartLoading(ad.kind, Unit(ad.kind).reloadSeconds);
    if (watchedToEnd && ad.kind == AdKind::Rewarded) {
        AdReward reward{"reward", 1};
        Journal::Append("ads", "RewardReceived",
                        {{"adUnitId", ad.adUnitId}, {"label", reward.label}, {"amount", reward.amount}});
        if (ad.request) ad.request->onRewardReceived.Invoke(ad.adUnitId, reward);
    }
    Journal::Append("ads", "AdHidden", {{"kind", KindName(ad.kind)}, {"adUnitId", ad.adUnitId}});
    if (ad.request) ad.request->onAdHidden.Invoke(ad.adUnitId);
}

}  // namespace

bool AdService::IsRewardedReady() {
    return IsReady(AdKind::Rewarded, "IsRewardedReady");
}
bool AdService::IsInterstitialReady() {
    return IsReady(AdKind::Interstitial, "IsInterstitialReady");
}

void AdService::ShowRewarded(std::shared_ptr<AdShowRequest> request, int level) {
    Show(AdKind::Rewarded, std::move(request), level, "ShowRewarded");
}

void AdService::ShowInterstitial(std::shared_ptr<AdShowRequest> request, int level) {
    Show(AdKind::Interstitial, std::move(request), level, "ShowInterstitial");
}

void AdService::ShowBanner(const BannerRequest* request) {
    Services::NoteUse();
    AdState& s = State();
    s.bannerRequested = true;
    nlohmann::json args = {{"adUnitId", Services::Settings().bannerAdUnitId}, {"visible", s.mediationReady}};
    if (request) args["params"] = ToJson(request->eventParams);
    Journal::Append("ads", "ShowBanner", std::move(args));
}

const ShowingAd* AdService::Showing() {
    auto& showing = State().showing;
    return showing ? &*showing : nullptr;
}

bool AdService::Close() {
    AdState& s = State();
    if (!s.showing) return false;
    Journal::Append("ads", "Close", {{"timeLeft", s.showing->timeLeft}});
    EndShow(s.showing->canClose());
    return true;
}

bool AdService::Finish() {
    if (!State().showing) return false;
    Journal::Append("ads", "Finish");
    EndShow(true);
    return true;
}

bool AdService::Click() {
    AdState& s = State();
    if (!s.showing) return false;
    FireDisplayed();
    ShowingAd ad = *s.showing;
    Journal::Append("ads", "AdClicked", {{"kind", KindName(ad.kind)}, {"adUnitId", ad.adUnitId}});
    if (ad.request) ad.request->onAdClicked.Invoke(ad.adUnitId);
    return true;
}

bool AdService::BannerVisible() {
    const AdState& s = State();
    return s.bannerRequested && s.mediationReady;
}

void AdService::Reset() {
    State() = AdState{};
}

void AdService::OnMediationInitialized() {
    AdState& s = State();
    s.mediationReady = true;
    StartLoading(AdKind::Rewarded, Unit(AdKind::Rewarded).loadSeconds);
    StartLoading(AdKind::Interstitial, Unit(AdKind::Interstitial).loadSeconds);
    if (s.bannerRequested)
        Journal::Append("ads", "BannerDisplayed", {{"adUnitId", Services::Settings().bannerAdUnitId}});
}

void AdService::Tick(float dt) {
    AdState& s = State();
    const double now = Services::Clock();
    for (AdKind kind : {AdKind::Rewarded, AdKind::Interstitial}) {
        Slot& slot = SlotOf(kind);
        if (slot.loading && now + 1e-6 >= slot.readyAt) {
            slot.loading = false;
            slot.ready = true;
            Journal::Append("ads", "AdLoaded", {{"kind", KindName(kind)}, {"adUnitId", Unit(kind).adUnitId}});
        }
    }
    auto failures = std::move(s.failures);
    s.failures.clear();
    for (auto& f : failures) {
        const std::string& unit = Unit(f.kind).adUnitId;
        Journal::Append("ads", "AdDisplayFailed",
                        {{"kind", KindName(f.kind)}, {"adUnitId", unit}, {"errorCode", f.code}});
        if (f.consumedAd) StartLoading(f.kind, Unit(f.kind).reloadSeconds);
        if (f.request) f.request->onAdDisplayFailed.Invoke(unit, f.code);
    }
    if (!s.showing) return;
    if (!s.displayedFired) FireDisplayed();
    if (!s.showing) return;  // a displayed hook may close it
    s.showing->timeLeft = std::max(0.f, s.showing->timeLeft - dt);
    if (Application::isHeadless && s.showing->timeLeft <= 1e-6f) {
        s.showing->timeLeft = 0.f;
        EndShow(Unit(s.showing->kind).outcome == AdOutcome::Completed);
    }
}

}  // namespace wy
