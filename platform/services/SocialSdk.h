#pragma once
#include <functional>
#include <optional>
#include <string>

#include "platform/services/EventParams.h"

namespace wy {

// The social SDK: initialising takes the settings' social delay, then the completion callback runs.
// Application events before that are refused.
class SocialSdk {
public:
    static void Init(std::function<void()> onInitComplete = nullptr,
                     std::function<void(bool)> onHideApplication = nullptr,
                     std::optional<std::string> authResponse = std::nullopt);
    static bool IsInitialized();
    static void LogAppEvent(const std::string& name, std::optional<float> valueToSum,
                            const EventParams& params);

private:
    friend class Services;
    static void Reset();
    static void Tick();
};

}  // namespace wy
