/*
 * Forwards each report unchanged and at once to its backend: game events to the publisher kit,
 * design and progression events to the analytics SDK, with nothing queued or stored here.
 */
#include "game/services/Analytics.h"

#include "platform/services/PublisherKit.h"

namespace game {

void Analytics::SendGameEvent(const std::string& name, const wy::EventParams& params) {
    wy::PublisherKit::LogEvent(name, params);
}

void Analytics::SendDesignEvent(const std::string& eventId) {
    wy::AnalyticsSdk::NewDesignEvent(eventId);
}

void Analytics::SendProgressionEvent(wy::ProgressionStatus status, const std::string& progression1,
                                     const std::string& progression2) {
    wy::AnalyticsSdk::NewProgressionEvent(status, progression1, progression2);
}

}  // namespace game
