/*
 * Decides whether attribution may start and journals each Start and TrackEvent with its outcome.
 * Start checks the token and then the scene, and sets the started flag only when both pass;
 * TrackEvent reads that flag to mark events as dropped. Two more flags in the shared state keep
 * the log from repeating a problem already reported.
 */
#include "platform/services/AttributionSdk.h"

#include "platform/core/Log.h"
#include "platform/scene/Scene.h"
#include "platform/services/AttributionComponent.h"
#include "platform/services/Journal.h"
#include "platform/services/Services.h"

namespace wy {
namespace {

struct AttributionState {
    bool started = false;
    bool refusedForToken = false;  // the settings already said why attribution is off
    bool warnedEarlyEvent = false;
};

AttributionState& State() {
    static AttributionState state;
    return state;
}

bool HasComponentObject() {
    Scene* scene = Scene::Current();
    if (!scene) return false;
    for (auto* c : scene->FindObjectsOfType<AttributionComponent>())
        if (c->gameObject()->name == AttributionSdk::kObjectName) return true;
    return false;
}

}  // namespace

bool AttributionSdk::Start(const AttributionConfig& config) {
    Services::NoteUse();
    AttributionState& s = State();
    nlohmann::json args = {{"appToken", ServiceSettings::MaskSecret(config.appToken)},
                           {"environment", FieldTraits<AttributionEnvironment>::Write(config.environment)},
                           {"allowSuppressLogLevel", config.allowSuppressLogLevel},
                           {"logLevel", FieldTraits<AttributionLogLevel>::Write(config.logLevel)},
                           {"sendInBackground", config.sendInBackground}};
    // Every return from Start goes through here, so each attempt is journaled once with its
    // result. It moves args away, so it may run only once per call.
    auto finish = [&](bool started, const char* result) {
        args["result"] = result;
        Journal::Append("attribution", "Start", std::move(args));
        return started;
    };
    // A second Start succeeds without looking at the new config.
    if (s.started) return finish(true, "already started");
    if (!ServiceSettings::IsValidAttributionToken(config.appToken)) {
        const auto& settings = Services::Settings();
        // Loading the settings already logged this very token when it switched attribution off;
        // only a different bad token deserves a new error.
        bool reported = !settings.attributionEnabled && config.appToken == settings.attributionAppToken;
        if (!reported)
            Log::Error("attribution: the app token \"" + ServiceSettings::MaskSecret(config.appToken) +
                       "\" is not 12 lowercase letters and digits; attribution stays off");
        // Silences TrackEvent's warning, since the cause is known. The missing-object path below
        // leaves it unset, so the first early event there is still logged.
        s.refusedForToken = true;
        return finish(false, "bad app token");
    }
    if (!HasComponentObject()) {
        Log::Error(
            std::string("attribution: Start needs an AttributionComponent on a scene object named \"") +
            kObjectName + "\"; attribution stays off");
        return finish(false, "no attribution object");
    }
    s.started = true;
    return finish(true, "started");
}

bool AttributionSdk::IsStarted() {
    return State().started;
}

void AttributionSdk::TrackEvent(const AttributionEvent& event) {
    Services::NoteUse();
    AttributionState& s = State();
    nlohmann::json args = {{"eventToken", event.eventToken}};
    if (!s.started) {
        args["dropped"] = "not started";
        if (!s.refusedForToken && !s.warnedEarlyEvent) {
            s.warnedEarlyEvent = true;
            Log::Error("attribution: event \"" + event.eventToken + "\" tracked before Start; dropped");
        }
    }
    Journal::Append("attribution", "TrackEvent", std::move(args));
}

void AttributionSdk::Reset() {
    State() = AttributionState{};
}

}  // namespace wy
