/*
 * Simulates the kit's start-up on the service clock and passes game events on to registered hooks.
 * Tick opens two gates in sequence, first the kit and then mediation, and each gate releases the
 * callbacks queued on it. LogEvent journals an event before any hook sees it, and LoadRemoteData
 * layers a JSON file over the values from the settings. All of it shares one state, which Reset
 * replaces as a whole.
 */
#include "platform/services/PublisherKit.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <vector>

#include "platform/core/Log.h"
#include "platform/services/AdService.h"
#include "platform/services/Journal.h"
#include "platform/services/ReadyGate.h"
#include "platform/services/Services.h"

namespace wy {
namespace {

struct KitState {
    ReadyGate initialized;
    ReadyGate mediationInitialized;
    // Clock time at which mediation may open; meaningless until Tick has opened the first gate and
    // set it.
    double mediationReadyAt = 0.0;
    CallbackList<const KitEvent&> eventHook;
    CallbackList<const KitEvent&> userAcquisitionHook;
};

KitState& State() {
    static KitState state;
    return state;
}

}  // namespace

void PublisherKit::AddInitializedCallback(std::function<void()> callback) {
    Services::NoteUse();
    KitState& s = State();
    Journal::Append("kit", "AddInitializedCallback", {{"initialized", s.initialized.ready()}});
    s.initialized.RunWhenReady(std::move(callback));
}

bool PublisherKit::IsInitialized() {
    return State().initialized.ready();
}

void PublisherKit::LogEvent(const std::string& name, const EventParams& params) {
    Services::NoteUse();
    const auto& ua = Services::Settings().userAcquisitionEvents;
    bool userAcquisition = std::find(ua.begin(), ua.end(), name) != ua.end();
    Journal::Append("kit", "LogEvent",
                    {{"name", name}, {"params", ToJson(params)}, {"userAcquisition", userAcquisition}});
    // Hooks get this one event by reference, valid only during the call; a hook that needs it
    // later must copy it. General hooks finish before the user-acquisition ones start.
    KitEvent event{name, params};
    KitState& s = State();
    s.eventHook.Invoke(event);
    if (userAcquisition) s.userAcquisitionHook.Invoke(event);
}

int PublisherKit::AddEventHook(std::function<void(const KitEvent&)> hook) {
    Services::NoteUse();
    Journal::Append("kit", "AddEventHook");
    return State().eventHook.Add(std::move(hook));
}

int PublisherKit::AddUserAcquisitionHook(std::function<void(const KitEvent&)> hook) {
    Services::NoteUse();
    Journal::Append("kit", "AddUserAcquisitionHook");
    return State().userAcquisitionHook.Add(std::move(hook));
}

void PublisherKit::RunWhenMediationInitialized(std::function<void()> callback) {
    Services::NoteUse();
    KitState& s = State();
    Journal::Append("kit", "RunWhenMediationInitialized", {{"initialized", s.mediationInitialized.ready()}});
    s.mediationInitialized.RunWhenReady(std::move(callback));
}

bool PublisherKit::IsMediationInitialized() {
    return State().mediationInitialized.ready();
}

bool PublisherKit::LoadRemoteData(std::initializer_list<RemoteInt> fields) {
    Services::NoteUse();
    const auto& settings = Services::Settings();
    auto path = settings.RemoteConfigPath();
    nlohmann::json filled = nlohmann::json::object();
    // What the settings serve comes first; a remote file in the save directory goes on top.
    int served = 0;
    for (const auto& f : fields) {
        auto it = settings.remoteConfig.find(f.key);
        // A null target is skipped here and again in the file pass below, so such an entry is
        // neither filled nor reported.
        if (!f.target || it == settings.remoteConfig.end()) continue;
        *f.target = it->second;
        filled[f.key] = *f.target;
        ++served;
    }
    // Journals the outcome along with every value filled so far. It captures by reference, so the
    // values from the settings appear even when the file then fails.
    auto finish = [&](bool ok, const char* result) {
        Journal::Append("kit", "LoadRemoteData",
                        {{"file", path.filename().string()}, {"result", result}, {"filled", filled}});
        return ok;
    };
    std::error_code ec;
    // A missing file is normal and not logged; it counts as failure only if the settings filled
    // nothing either.
    if (path.empty() || !std::filesystem::exists(path, ec)) {
        if (served > 0) return finish(true, "loaded from the settings");
        return finish(false, path.empty() ? "no remote configuration file is set" : "file not found");
    }
    std::string text;
    if (auto why = ServiceSettings::ReadFile(path, text); !why.empty()) {
        // Targets already filled from the settings above stay filled, although the result is
        // false.
        Log::Error("remote data: " + path.string() + ": " + why + "; the record keeps its values");
        return finish(false, "not readable");
    }
    auto root = nlohmann::json::parse(text, nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        Log::Error("remote data: " + path.string() + " is not a JSON object; the record keeps its values");
        return finish(false, "not a JSON object");
    }
    // One bad value doesn't stop the rest: it is logged, its target keeps what it had, and the
    // loop goes on, so false can come with a partly applied file.
    bool ok = true;
    for (const auto& f : fields) {
        if (!f.target || !root.contains(f.key)) continue;
        const auto& value = root[f.key];
        // 3.0 parses as a float and is refused even though it is whole; 2147483648 is refused as
        // one past the int range.
        if (!value.is_number_integer() || value.get<int64_t>() < INT32_MIN ||
            value.get<int64_t>() > INT32_MAX) {
            Log::Error("remote data: " + path.string() + ": \"" + f.key + "\" wants a whole number, got " +
                       value.dump() + "; kept " + std::to_string(*f.target));
            ok = false;
            continue;
        }
        *f.target = value.get<int>();
        filled[f.key] = *f.target;
    }
    return finish(ok, ok ? "loaded" : "some values kept");
}

void PublisherKit::Reset() {
    // Also discards hooks and callbacks still waiting, and ids start again from 1, so ids handed
    // out earlier must not be reused.
    State() = KitState{};
}

void PublisherKit::Tick() {
    KitState& s = State();
    const auto& settings = Services::Settings();
    const double now = Services::Clock();
    // The small tolerance absorbs rounding in the summed clock: with a delay of 1 second,
    // 0.9999995 already counts as reached.
    if (!s.initialized.ready() && now + 1e-6 >= settings.kitInitSeconds) {
        // Measured from the moment the kit really opened, not from its nominal delay: opening at
        // 1.02 with a mediation delay of 1 gives 2.02. It must be set before the check below,
        // which can pass in this same Tick when the delay is 0.
        s.mediationReadyAt = now + settings.mediationInitSeconds;
        Journal::Append("kit", "Initialized");
        s.initialized.Open();
    }
    if (s.initialized.ready() && !s.mediationInitialized.ready() && now + 1e-6 >= s.mediationReadyAt) {
        Journal::Append("kit", "MediationInitialized");
        // The ad service is told first, so callbacks released by the gate find it already
        // informed.
        AdService::OnMediationInitialized();
        s.mediationInitialized.Open();
    }
}

}  // namespace wy
