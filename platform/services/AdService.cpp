/*
 * Plays out rewarded and interstitial ads against the service clock, with one shared AdState and
 * journal entries for the steps. OnMediationInitialized starts both slots loading and Tick makes
 * them ready; Show then turns a ready slot into the ad on screen or queues a failure. Later Ticks
 * deliver queued failures, fire the displayed hook and run the countdown. An ad ends in EndShow,
 * reached from Close, Finish or a headless Tick, which gives any reward, fires the hidden hook and
 * starts the next load. Close, Finish and Click fire hooks within the call itself.
 */
#include "platform/services/AdService.h"

#include <cstdio>
#include <fstream>
#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/services/Journal.h"
#include "platform/services/Services.h"

namespace wy {
namespace {

// Load state of one ad kind. StartLoading sets loading, Tick swaps it for ready once readyAt is
// reached, and Show clears ready when it uses the ad. Both flags are false before mediation is
// initialised and while this kind's ad is on screen.
struct Slot {
    bool loading = false;
    bool ready = false;
    double readyAt = 0.0;
};

// A refusal or failed display that Show found, held until the next Tick reports it. The shared
// pointer keeps the request's hooks alive until then.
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
    double lastAdEndedAt = -1.0;  // service time; negative before the first
    int playerLevel = -1;         // the highest level started, kept in the save directory; -1: not read yet
};

bool closedByPlayer = false;  // outlives the state: set once by whoever plays

// Reset assigns into this same object, so a reference taken from here stays valid across it.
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

constexpr const char* kPacingFile = "ad_pacing.json";

// The highest level the player has started, across runs: levels wrap around, the first ones stay first.
int PlayerLevel() {
    AdState& s = State();
    if (s.playerLevel >= 0) return s.playerLevel;
    // Set before reading, so a missing directory or file counts as level 0 and is not looked for
    // again on later calls.
    s.playerLevel = 0;
    const auto& dir = Services::Settings().saveDir;
    if (dir.empty()) return 0;
    std::ifstream in(dir / kPacingFile);
    if (!in) return 0;
    // With exceptions turned off, malformed text gives a value that is not an object, which ends
    // in the error branch below.
    nlohmann::json j = nlohmann::json::parse(in, nullptr, false);
    if (j.is_object() && j.contains("highestLevel") && j["highestLevel"].is_number_integer() &&
        j["highestLevel"].get<int>() >= 0)
        s.playerLevel = j["highestLevel"].get<int>();
    else
        Log::Error("ads: " + (dir / kPacingFile).string() +
                   ": field \"highestLevel\" wants a whole number from 0; counting from level 0");
    return s.playerLevel;
}

std::string Seconds(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f s", value);
    return text;
}

// Why an interstitial may not show now under the pacing rules, or "" when it may.
std::string PacingRefusal() {
    const InterstitialPacing& pacing = Services::Settings().pacing;
    const AdState& s = State();
    const double now = Services::Clock();
    // With fromLevel 4, a player whose highest started level is 3 is refused.
    if (PlayerLevel() < pacing.fromLevel)
        return "level " + std::to_string(PlayerLevel()) + " is before level " +
               std::to_string(pacing.fromLevel);
    // The small tolerance here and in the gap check keeps rounding in the clock from refusing an
    // ad exactly on its due time.
    if (now + 1e-6 < pacing.firstAfterSeconds)
        return "first one after " + Seconds(pacing.firstAfterSeconds) + ", now " + Seconds(now);
    // An ad of either kind starts the gap. With a gap of 30 s and an ad that ended at 100, an
    // interstitial is refused at 120 and allowed from 130.
    if (s.lastAdEndedAt >= 0.0 && now + 1e-6 < s.lastAdEndedAt + pacing.minGapSeconds)
        return "gap of " + Seconds(pacing.minGapSeconds) + ", " + Seconds(now - s.lastAdEndedAt) +
               " since the last ad";
    return {};
}

// The first reason that applies is the one journaled, and an empty reason means ready. Pacing is
// asked only for a loaded interstitial; rewarded ads have none.
bool IsReady(AdKind kind, const char* op) {
    Services::NoteUse();
    std::string why;
    if (State().showing)
        why = "another ad is showing";
    else if (!SlotOf(kind).ready)
        why = State().mediationReady ? "still loading" : "mediation not initialised";
    else if (kind == AdKind::Interstitial)
        why = PacingRefusal();
    bool ready = why.empty();
    nlohmann::json args = {{"result", ready}};
    if (!ready) args["why"] = why;
    Journal::Append("ads", op, std::move(args));
    return ready;
}

void Show(AdKind kind, std::shared_ptr<AdShowRequest> request, int level, const char* op) {
    Services::NoteUse();
    AdState& s = State();
    const AdUnitSettings& unit = Unit(kind);
    Slot& slot = SlotOf(kind);
    std::string result = "showing";
    std::string paced = kind == AdKind::Interstitial ? PacingRefusal() : std::string();
    if (s.showing) {
        result = "another ad is showing";
        // Refusals here and in the next two branches leave the slot alone, so an ad already loaded
        // can still be shown later.
        s.failures.push_back({kind, request, kAdErrorAnotherShowing, false});
    } else if (!slot.ready) {
        result = "not ready";
        s.failures.push_back({kind, request, kAdErrorNotReady, false});
    } else if (!paced.empty()) {
        // Asked while allowed, shown later: the rules hold at the show as well.
        result = "paced: " + paced;
        // Pacing shares the not-ready code, so the hook cannot tell the two apart; only the
        // journal entry names the rule.
        s.failures.push_back({kind, request, kAdErrorNotReady, false});
    } else if (unit.outcome == AdOutcome::Failed) {
        result = "display failed";
        slot.ready = false;
        // The loaded ad is spent although nothing was shown. The true flag has Tick start a new
        // load when it reports the failure; until then the slot is neither ready nor loading.
        s.failures.push_back({kind, request, kAdErrorDisplayFailed, true});
    } else {
        slot.ready = false;
        // The duration is given twice: once as the fixed length, once as the starting value of
        // timeLeft.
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
    // Set before any hook runs, so a displayed hook that closes the ad does not fire displayed a
    // second time through EndShow.
    s.displayedFired = true;
    // A copy, because the hook may end the show and clear s.showing while the ad unit and request
    // are still in use.
    ShowingAd ad = *s.showing;
    Journal::Append("ads", "AdDisplayed", {{"kind", KindName(ad.kind)}, {"adUnitId", ad.adUnitId}});
    // A show without a request is reported as well, with only the kind and level as parameters.
    // The two assignments below replace entries of the same name in the request's own parameters.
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
    // Stamped before the hooks run, so with a gap of 30 s an interstitial asked for from
    // onAdHidden is refused, while a loaded rewarded ad may follow at once.
    s.lastAdEndedAt = Services::Clock();
    StartLoading(ad.kind, Unit(ad.kind).reloadSeconds);
    // The reward comes before the hidden hook, so a game that moves on when the ad hides already
    // has it. The journal records it even if there is no request to tell.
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

// Before mediation is ready this only records the wish, journaled as not visible;
// OnMediationInitialized then journals the banner as displayed.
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
    // The reward depends only on the countdown: closing with 10 s left gives none, closing at 0
    // gives it. The outcome from the settings is not consulted.
    EndShow(s.showing->canClose());
    return true;
}

bool AdService::Finish() {
    if (!State().showing) return false;
    Journal::Append("ads", "Finish");
    EndShow(true);
    return true;
}

// Leaves the ad on screen with its countdown untouched; the result only says whether there was an
// ad to tap.
bool AdService::Click() {
    AdState& s = State();
    if (!s.showing) return false;
    FireDisplayed();
    ShowingAd ad = *s.showing;
    Journal::Append("ads", "AdClicked", {{"kind", KindName(ad.kind)}, {"adUnitId", ad.adUnitId}});
    if (ad.request) ad.request->onAdClicked.Invoke(ad.adUnitId);
    return true;
}

void AdService::SetClosedByPlayer(bool byPlayer) {
    closedByPlayer = byPlayer;
}

bool AdService::BannerVisible() {
    const AdState& s = State();
    return s.bannerRequested && s.mediationReady;
}

void AdService::NoteProgression(bool started, const std::string& progression1) {
    constexpr std::string_view kPrefix = "Level_";
    if (!started || !progression1.starts_with(kPrefix)) return;
    const std::string digits = progression1.substr(kPrefix.size());
    // Six digits at most keep the value within 999999, so std::stoi cannot overflow or throw.
    // "Level_012" counts as 12, while "Level_12a" and "Level_" are ignored.
    if (digits.empty() || digits.size() > 6 || digits.find_first_not_of("0123456789") != std::string::npos)
        return;
    const int level = std::stoi(digits);
    // Only a new highest level is stored: after level 7, starting level 3 again changes nothing
    // and writes no file.
    if (level <= PlayerLevel()) return;
    State().playerLevel = level;
    Journal::Append("ads", "PlayerLevel", {{"highestLevel", level}});
    const auto& dir = Services::Settings().saveDir;
    if (dir.empty()) return;
    std::ofstream out(dir / kPacingFile, std::ios::trunc);
    out << nlohmann::json{{"highestLevel", level}}.dump() << "\n";
    if (!out)
        Log::Error("ads: cannot write " + (dir / kPacingFile).string() +
                   "; the level counts for this run only");
}

// Drops the ad on screen and queued failures without firing their hooks. The player level goes
// back to unread, so the next query takes it from the save directory, and nothing loads until
// mediation is initialised again.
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
    // Moved out first because a failure hook may call Show and queue another failure. That one
    // waits for the next Tick, so a hook that retries at once cannot loop forever within this one.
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
    // In a window, or when a player closes the ads, the countdown rests at 0 and the ad stays
    // until Close or Finish.
    if (Application::isHeadless && !closedByPlayer && s.showing->timeLeft <= 1e-6f) {
        s.showing->timeLeft = 0.f;
        // Any outcome other than Completed ends the ad as not watched, so a rewarded one hides
        // without its reward.
        EndShow(Unit(s.showing->kind).outcome == AdOutcome::Completed);
    }
}

}  // namespace wy
