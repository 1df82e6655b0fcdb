/*
 * Keeps one process-wide flag that decides whether analytics events count as accepted, and writes
 * calls to the journal either way. Each event method builds its arguments, passes them through
 * Accept, which marks them as dropped while the flag is unset, and appends the result. Initialize
 * must therefore come before the first event, and Reset returns to the uninitialised state.
 */
#include "platform/services/AnalyticsSdk.h"

#include "platform/core/Log.h"
#include "platform/services/AdService.h"
#include "platform/services/Journal.h"
#include "platform/services/Services.h"

namespace wy {
namespace {

struct AnalyticsState {
    bool initialized = false;
    bool warnedEarlyEvent = false;
};

AnalyticsState& State() {
    static AnalyticsState state;
    return state;
}

// Events before Initialize are refused, as the SDK would; said once, then only journaled.
nlohmann::json Accept(nlohmann::json args, const std::string& what) {
    // Hands the arguments back untouched once initialised; otherwise adds a "dropped" key. The
    // caller journals whatever comes back, so a refused event still leaves an entry.
    AnalyticsState& s = State();
    if (s.initialized) return args;
    args["dropped"] = "not initialised";
    if (!s.warnedEarlyEvent) {
        s.warnedEarlyEvent = true;
        Log::Error("analytics: " + what + " sent before Initialize; dropped");
    }
    return args;
}

}  // namespace

const char* ProgressionStatusName(ProgressionStatus status) {
    switch (status) {
        case ProgressionStatus::Undefined:
            return "Undefined";
        case ProgressionStatus::Start:
            return "Start";
        case ProgressionStatus::Complete:
            return "Complete";
        case ProgressionStatus::Fail:
            return "Fail";
    }
    return "Undefined";
}

void AnalyticsSdk::Initialize() {
    Services::NoteUse();
    AnalyticsState& s = State();
    // Journaled before the flag is set, so the first call records false and a repeated one true.
    Journal::Append("analytics", "Initialize", {{"alreadyInitialized", s.initialized}});
    s.initialized = true;
}

bool AnalyticsSdk::IsInitialized() {
    return State().initialized;
}

void AnalyticsSdk::NewDesignEvent(const std::string& eventId) {
    Services::NoteUse();
    Journal::Append("analytics", "NewDesignEvent",
                    Accept({{"eventId", eventId}}, "design event \"" + eventId + "\""));
}

void AnalyticsSdk::NewProgressionEvent(ProgressionStatus status, const std::string& progression1,
                                       const std::string& progression2) {
    Services::NoteUse();
    Journal::Append("analytics", "NewProgressionEvent",
                    Accept({{"status", ProgressionStatusName(status)},
                            {"progression1", progression1},
                            {"progression2", progression2}},
                           "progression event \"" + progression1 + "\""));
    // Runs whether or not Accept marked the event as dropped, so ad pacing hears of progression
    // even before Initialize.
    AdService::NoteProgression(status == ProgressionStatus::Start, progression1);
}

void AnalyticsSdk::Reset() {
    State() = AnalyticsState{};
}

}  // namespace wy
