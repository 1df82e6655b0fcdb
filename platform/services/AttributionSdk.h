#pragma once
#include <string>

#include "platform/content/FieldTraits.h"

namespace wy {

enum class AttributionEnvironment { Sandbox, Production };
WY_ENUM(AttributionEnvironment, Sandbox, Production)

enum class AttributionLogLevel { Verbose, Debug, Info, Warn, Error, Assert, Suppress };
WY_ENUM(AttributionLogLevel, Verbose, Debug, Info, Warn, Error, Assert, Suppress)

struct AttributionConfig {
    AttributionConfig(std::string appToken, AttributionEnvironment environment,
                      bool allowSuppressLogLevel = false)
        : appToken(std::move(appToken)),
          environment(environment),
          allowSuppressLogLevel(allowSuppressLogLevel) {}

    std::string appToken;  // a secret: only ever shown masked
    AttributionEnvironment environment;
    bool allowSuppressLogLevel;
    AttributionLogLevel logLevel = AttributionLogLevel::Info;
    bool sendInBackground = false;
};

struct AttributionEvent {
    explicit AttributionEvent(std::string eventToken) : eventToken(std::move(eventToken)) {}
    std::string eventToken;
};

// The attribution SDK. Start needs an AttributionComponent on a scene object named kObjectName and
// an app token of 12 lowercase letters and digits; until it has started, tracked events are dropped.
class AttributionSdk {
public:
    static constexpr const char* kObjectName = "Attribution";

    static bool Start(const AttributionConfig& config);
    static bool IsStarted();
    static void TrackEvent(const AttributionEvent& event);

private:
    friend class Services;
    static void Reset();
};

}  // namespace wy
