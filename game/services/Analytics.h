#pragma once
#include <string>

#include "platform/services/AnalyticsSdk.h"
#include "platform/services/EventParams.h"

namespace game {

// How every game component reports what the player does.
class Analytics {
public:
    // Through the publisher kit, whose hooks pass it on to the social and attribution SDKs.
    static void SendGameEvent(const std::string& name, const wy::EventParams& params = {});
    // Straight to the game-analytics SDK: one identifier with colon-separated fields.
    static void SendDesignEvent(const std::string& eventId);
    static void SendProgressionEvent(wy::ProgressionStatus status, const std::string& progression1,
                                     const std::string& progression2);
};

}  // namespace game
