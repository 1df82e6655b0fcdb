#include "platform/services/Services.h"

#include <vector>

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/scene/Scene.h"
#include "platform/services/AdService.h"
#include "platform/services/AnalyticsSdk.h"
#include "platform/services/AttributionSdk.h"
#include "platform/services/Journal.h"
#include "platform/services/PublisherKit.h"
#include "platform/services/ServiceDriver.h"
#include "platform/services/SocialSdk.h"

namespace wy {
namespace {

struct ServicesState {
    bool open = false;
    ServiceSettings settings = ServiceSettings::BuiltIn();
    double clock = 0.0;
    int64_t lastTickFrame = -1;
    bool everTicked = false;
    int64_t firstUseFrame = -1;
    bool warnedUnopened = false;
    bool warnedNoDriver = false;
};

ServicesState& State() {
    static ServicesState state;
    return state;
}

// A function-local static, so a hook added from another file's static initialiser finds the list
// built whatever the initialisation order. It sits outside ServicesState because Close replaces
// that whole, and the hooks must survive for the next Open.
std::vector<void (*)()>& LoadHooks() {
    static std::vector<void (*)()> hooks;
    return hooks;
}

}  // namespace

void Services::ResetStandIns() {
    PublisherKit::Reset();
    AdService::Reset();
    SocialSdk::Reset();
    AnalyticsSdk::Reset();
    AttributionSdk::Reset();
}

bool Services::Open(const std::filesystem::path& saveDir, const std::filesystem::path& defaultsFile,
                    ServicesOptions options) {
    Close();
    bool journalOpen = Journal::Open(saveDir);
    ServicesState& s = State();
    s.settings = ServiceSettings::Load(defaultsFile, saveDir);
    // Set before the hooks run, so a hook that calls an SDK is not reported as using unopened
    // services.
    s.open = true;
    if (options.runLoadHooks)
        for (auto hook : LoadHooks()) hook();
    return journalOpen;
}

void Services::Close() {
    ServicesState& s = State();
    bool wasOpen = s.open;
    s = ServicesState{};
    s.warnedUnopened = wasOpen;  // a call after Close is the owner's choice, not a forgotten Open
    ResetStandIns();
    Journal::Close();
}

bool Services::IsOpen() {
    return State().open;
}

ServiceDriver* Services::Attach(Scene& scene) {
    if (auto* driver = scene.FindObjectOfType<ServiceDriver>(true)) return driver;
    return scene.CreateObject("Services")->AddComponent<ServiceDriver>();
}

const ServiceSettings& Services::Settings() {
    return State().settings;
}

bool Services::AddLoadHook(void (*hook)()) {
    if (hook) LoadHooks().push_back(hook);
    return true;
}

void Services::Tick(float dt) {
    ServicesState& s = State();
    // One advance per frame even with two drivers: the second call's dt is dropped, so the clock
    // does not run at double speed.
    if (s.lastTickFrame == Time::frameCount()) return;
    s.lastTickFrame = Time::frameCount();
    s.everTicked = true;
    // Moved first, because SocialSdk::Tick compares its deadline with this clock.
    s.clock += dt;
    PublisherKit::Tick();
    SocialSdk::Tick();
    AdService::Tick(dt);
}

double Services::Clock() {
    return State().clock;
}

void Services::NoteUse() {
    ServicesState& s = State();
    if (!s.open && !s.warnedUnopened) {
        s.warnedUnopened = true;
        Log::Error(
            "services: an SDK was called before Services::Open; using the built-in settings, and the "
            "journal is kept in memory only");
    }
    if (s.everTicked || s.warnedNoDriver) return;
    if (s.firstUseFrame < 0) s.firstUseFrame = Time::frameCount();
    // First use in frame 10 is reported by a call in frame 13 or later, which leaves a new driver
    // time for its first update.
    if (Time::frameCount() > s.firstUseFrame + 2) {
        s.warnedNoDriver = true;
        Log::Error(
            "services: frames run but no ServiceDriver ticks the services, so the kit, the ads and the "
            "SDKs never advance (Services::Attach adds one)");
    }
}

}  // namespace wy
