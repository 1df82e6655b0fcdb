#pragma once
#include <functional>
#include <initializer_list>
#include <string>

#include "platform/services/CallbackList.h"
#include "platform/services/EventParams.h"

namespace wy {

// One integer of a plain record that remote data may fill.
struct RemoteInt {
    std::string key;
    int* target = nullptr;
};

// The publisher kit: ready some time after start (the settings' kit delay), a game-event log that
// hands every event to its hooks, the ad-mediation start and the remote data.
class PublisherKit {
public:
    // Runs once when the kit is ready; at once when it already is.
    static void AddInitializedCallback(std::function<void()> callback);
    static bool IsInitialized();

    // Logs a game event and hands it to the event hooks, and to the user-acquisition hooks as well
    // when its name is one of the settings' user-acquisition events.
    static void LogEvent(const std::string& name, const EventParams& params = {});
    static int AddEventHook(std::function<void(const KitEvent&)> hook);
    static int AddUserAcquisitionHook(std::function<void(const KitEvent&)> hook);

    // Ad mediation starts once the kit is ready and is up after the settings' mediation delay.
    // Runs the callback then, or at once when it already is.
    static void RunWhenMediationInitialized(std::function<void()> callback);
    static bool IsMediationInitialized();

    // Fills the named integers from the remote configuration: the settings' remoteConfig values, then
    // the remote file (the settings' remoteConfigFile, a JSON object) on top. Keys neither has keep their
    // values. False when neither serves anything, the file is unreadable, or a value in it is not an
    // integer (logged, that value kept).
    static bool LoadRemoteData(std::initializer_list<RemoteInt> fields);

private:
    friend class Services;
    static void Reset();
    static void Tick();
};

}  // namespace wy
