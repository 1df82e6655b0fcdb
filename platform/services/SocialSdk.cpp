/*
 * Simulates a social SDK whose initialisation takes service time. Init hands its callback to a
 * gate and sets a deadline on the service clock; Services::Tick drives Tick, which opens the gate
 * once that deadline passes. Until then LogAppEvent marks events as dropped, and the calls are
 * journalled either way.
 */
#include "platform/services/SocialSdk.h"

#include <vector>

#include "platform/core/Log.h"
#include "platform/services/Journal.h"
#include "platform/services/ReadyGate.h"
#include "platform/services/Services.h"

namespace wy {
namespace {

struct SocialState {
    bool initializing = false;
    ReadyGate initialized;
    double readyAt = 0.0;
    bool warnedEarlyEvent = false;
};

SocialState& State() {
    static SocialState state;
    return state;
}

}  // namespace

void SocialSdk::Init(std::function<void()> onInitComplete, std::function<void(bool)> onHideApplication,
                     std::optional<std::string> authResponse) {
    Services::NoteUse();
    SocialState& s = State();
    Journal::Append("social", "Init",
                    {{"onInitComplete", bool(onInitComplete)},
                     {"onHideApplication", bool(onHideApplication)},
                     {"authResponse", authResponse.has_value()}});
    // Read before the gate receives the callback, so the choice below rests on the state at entry.
    const bool ready = s.initialized.ready();
    s.initialized.RunWhenReady(std::move(onInitComplete));
    if (ready) return;
    // A repeated Init while one is pending adds its callback but keeps the first deadline. With a
    // 0.5 second delay, an Init at clock 3.0 is due at 3.5, and another at 3.2 does not postpone
    // it.
    if (!s.initializing) {
        s.initializing = true;
        s.readyAt = Services::Clock() + Services::Settings().socialInitSeconds;
    }
}

bool SocialSdk::IsInitialized() {
    Services::NoteUse();
    bool initialized = State().initialized.ready();
    Journal::Append("social", "IsInitialized", {{"result", initialized}});
    return initialized;
}

void SocialSdk::LogAppEvent(const std::string& name, std::optional<float> valueToSum,
                            const EventParams& params) {
    Services::NoteUse();
    SocialState& s = State();
    nlohmann::json args = {{"name", name},
                           {"valueToSum", valueToSum ? nlohmann::json(*valueToSum) : nlohmann::json()},
                           {"params", ToJson(params)}};
    // An early event still reaches the journal, tagged with the reason; the error is logged for
    // the first one only, until Reset.
    if (!s.initialized.ready()) {
        args["dropped"] = "not initialised";
        if (!s.warnedEarlyEvent) {
            s.warnedEarlyEvent = true;
            Log::Error("social: application event \"" + name + "\" logged before Init completed; dropped");
        }
    }
    Journal::Append("social", "LogAppEvent", std::move(args));
}

void SocialSdk::Reset() {
    State() = SocialState{};
}

void SocialSdk::Tick() {
    SocialState& s = State();
    // The clock is a sum of float frame times and may land a hair short of the deadline; the small
    // margin avoids waiting another frame.
    if (!s.initializing || Services::Clock() + 1e-6 < s.readyAt) return;
    // Cleared before the gate opens, so completion happens once, and journalled first so that
    // entries made by the callbacks follow it.
    s.initializing = false;
    Journal::Append("social", "InitCompleted");
    s.initialized.Open();
}

}  // namespace wy
