/*
 * Starts the services in two independent chains. Static initialisation registers a load hook,
 * which registers a callback with the publisher kit, which in turn starts the social and
 * attribution SDKs and subscribes to the kit's events. Separately, the component's first frame
 * starts game analytics and asks for the banner.
 */
#include "game/services/VeskKitInitializer.h"

#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/scene/Scene.h"
#include "platform/services/AdService.h"
#include "platform/services/AnalyticsSdk.h"
#include "platform/services/AttributionComponent.h"
#include "platform/services/AttributionSdk.h"
#include "platform/services/PublisherKit.h"
#include "platform/services/Services.h"
#include "platform/services/SocialSdk.h"

namespace game {
namespace {

// The constant exists for its initialiser: evaluating it registers the hook, with no component
// instance needed.
[[maybe_unused]] const bool g_registered = wy::Services::AddLoadHook(&VeskKitInitializer::OnGameStart);

}  // namespace

void VeskKitInitializer::OnGameStart() {
    wy::PublisherKit::AddInitializedCallback(&OnKitInitialized);
}

void VeskKitInitializer::OnKitInitialized() {
    socialInitCompleted = &SocialInitCompleted;
    wy::SocialSdk::Init(socialInitCompleted, nullptr, std::nullopt);

    wy::AttributionConfig config(wy::Services::Settings().attributionAppToken,
                                 wy::AttributionEnvironment::Production, true);
    config.logLevel = wy::AttributionLogLevel::Info;
    config.sendInBackground = true;
    // With no current scene the component is skipped, but the SDK is still started.
    if (wy::Scene* scene = wy::Scene::Current())
        scene->CreateObject(wy::AttributionSdk::kObjectName)->AddComponent<wy::AttributionComponent>();
    wy::AttributionSdk::Start(config);

    wy::PublisherKit::AddEventHook(&LogSocialEvent);
    wy::PublisherKit::AddUserAcquisitionHook(&LogAttributionEvent);
}

void VeskKitInitializer::SocialInitCompleted() {
    wy::Log::Debug("Social SDK initialisation completed");
}

void VeskKitInitializer::LogSocialEvent(const wy::KitEvent& event) {
    // Events that arrive before the social SDK is ready are dropped, not held back.
    if (wy::SocialSdk::IsInitialized()) wy::SocialSdk::LogAppEvent(event.name, std::nullopt, event.params);
}

void VeskKitInitializer::LogAttributionEvent(const wy::KitEvent& event) {
    // Only the name is passed on; the event's parameters are not.
    wy::AttributionSdk::TrackEvent(wy::AttributionEvent(event.name));
}

void VeskKitInitializer::Start() {
    wy::AnalyticsSdk::Initialize();
    wy::Application::targetFrameRate = 60;
    // The banner request waits until mediation is initialised.
    wy::PublisherKit::RunWhenMediationInitialized([] { wy::AdService::ShowBanner(nullptr); });
}

}  // namespace game
