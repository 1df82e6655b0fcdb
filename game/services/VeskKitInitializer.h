#pragma once
#include <functional>

#include "game/core/ExecutionOrder.h"
#include "platform/content/Reflection.h"
#include "platform/scene/Component.h"
#include "platform/services/EventParams.h"

namespace game {

// Brings the analytics services up: when the application loads it waits for the publisher kit,
// then starts the social and attribution SDKs and routes the kit's events to them. At its first frame
// it starts game analytics, sets the frame rate and puts up the banner.
class VeskKitInitializer : public wy::Component {
public:
    static inline std::function<void()> socialInitCompleted;

    // Registered as a load hook of the services; nothing in the game calls these.
    static void OnGameStart();
    static void OnKitInitialized();
    static void SocialInitCompleted();
    static void LogSocialEvent(const wy::KitEvent& event);
    static void LogAttributionEvent(const wy::KitEvent& event);

    void Start() override;

    WY_COMPONENT(VeskKitInitializer, order::kVeskKitInitializer)
};

}  // namespace game
