#include "platform/services/SocialSdk.h"

#include <vector>

#include "platform/core/Log.h"
#include "platform/services/Journal.h"
#include "platform/services/Services.h"

namespace wy {
namespace {

struct SocialState {
    bool initializing = false;
    bool initialized = false;
    double readyAt = 0.0;
    std::vector<std::function<void()>> onComplete;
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
    if (s.initialized) {
        if (onInitComplete) onInitComplete();
        return;
    }
    if (onInitComplete) s.onComplete.push_back(std::move(onInitComplete));
    if (!s.initializing) {
        s.initializing = true;
        s.readyAt = Services::Clock() + Services::Settings().socialInitSeconds;
    }
}

bool SocialSdk::IsInitialized() {
    Services::NoteUse();
    bool initialized = State().initialized;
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
    if (!s.initialized) {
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
    if (!s.initializing || Services::Clock() + 1e-6 < s.readyAt) return;
    s.initializing = false;
    s.initialized = true;
    Journal::Append("social", "InitCompleted");
    auto callbacks = std::move(s.onComplete);
    s.onComplete.clear();
    for (auto& c : callbacks) c();
}

}  // namespace wy
