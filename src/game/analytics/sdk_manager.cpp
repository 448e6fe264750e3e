/*
 * Forwards the game's milestones to two separate services: level, registration, tutorial,
 * achievement, checkout and purchase events go to the app-events SDK, and the purchase attempt
 * goes to the attribution SDK. Everything is static and the class holds no state; whether app
 * events are ready is asked of the SDK itself. App-events start-up is asynchronous: a pump is put
 * into the frame, initialisation is requested, and the callback then reports activation.
 * Attribution is configured and started in one call.
 */
#include "game/analytics/sdk_manager.hpp"

#include <cstdint>

#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/sdk/app_events_sdk.hpp"
#include "engine/sdk/attribution_sdk.hpp"

namespace game {

using engine::AppEventsSdk;
using engine::AttributionSdk;
using engine::EventParameters;

namespace {

// Event flags travel as 64-bit integers, the same type the item counts are widened to, so a true
// `success` is sent as "fb_success" = 1 and false as 0.
std::int64_t Flag(bool value) {
    return value ? 1 : 0;
}

/// The app-events SDK completes its initialisation when it is pumped at the end of a frame; make
/// sure the frame does that (a named system: adding it again replaces it).
void EnsureAppEventsPump() {
    engine::Runtime::AddSystem(engine::FrameStage::EndOfFrame, "AppEventsSdk.Pump",
                               [] { AppEventsSdk::Pump(); });
}

}  // namespace

void SDKManager::AppEventsInit() {
    if (AppEventsSdk::IsInitialized()) {
        // Already initialised, so no callback is awaited; a repeated call only reports another
        // activation.
        AppEventsSdk::ActivateApp();
        return;
    }
    // The pump has to be in the frame for initialisation to complete; without it InitCallback
    // might not be reached.
    EnsureAppEventsPump();
    AppEventsSdk::Init(&SDKManager::InitCallback);
}

void SDKManager::InitCallback() {
    // Completion does not imply success, so the state is asked again before activation is
    // reported.
    if (AppEventsSdk::IsInitialized())
        AppEventsSdk::ActivateApp();
    else
        engine::Log::Info("Failed to Initialize the app-events SDK");
}

void SDKManager::AttributionInit() {
    // Key and receiver come from the environment settings, while the app id is the compiled-in
    // constant. Both key and id are set before Init, which takes the key once more.
    engine::AttributionSettings settings = engine::AttributionSettings::FromEnvironment();
    AttributionSdk::SetDeveloperKey(settings.developerKey);
    AttributionSdk::SetAppId(APP_ID);
    AttributionSdk::Init(settings.developerKey, settings.callbackReceiver);
}

void SDKManager::LogAchievedLevelEvent(const std::string& level) {
    // A level reached before initialisation is dropped, not queued for later.
    if (!AppEventsSdk::IsInitialized()) return;
    AppEventsSdk::LogAppEvent("fb_mobile_level_achieved", {{"fb_level", level}});
}

void SDKManager::LogCompletedRegistrationEvent(const std::string& registrationMethod) {
    AppEventsSdk::LogAppEvent("fb_mobile_complete_registration",
                              {{"fb_registration_method", registrationMethod}});
}

void SDKManager::LogCompletedTutorialEvent(const std::string& contentId, bool success) {
    AppEventsSdk::LogAppEvent("fb_mobile_tutorial_completion",
                              {{"fb_content_id", contentId}, {"fb_success", Flag(success)}});
}

void SDKManager::LogUnlockedAchievementEvent(const std::string& description) {
    AppEventsSdk::LogAppEvent("fb_mobile_achievement_unlocked", {{"fb_description", description}});
}

void SDKManager::LogInitiatedCheckoutEvent(const std::string& contentId, const std::string& contentType,
                                           int numItems, bool paymentInfoAvailable,
                                           const std::string& currency, double totalPrice) {
    EventParameters parameters{{"fb_content_id", contentId},
                               {"fb_content_type", contentType},
                               {"fb_num_items", std::int64_t{numItems}},
                               {"fb_payment_info_available", Flag(paymentInfoAvailable)},
                               {"fb_currency", currency}};
    // The total goes as the event's own value, narrowed to float, and is not among the parameters.
    AppEventsSdk::LogAppEvent("fb_mobile_initiated_checkout", parameters, static_cast<float>(totalPrice));
}

void SDKManager::LogPurchasedEvent(int numItems, const std::string& contentType, const std::string& contentId,
                                   const std::string& currency, double price) {
    EventParameters parameters{{"fb_num_items", std::int64_t{numItems}},
                               {"fb_content_type", contentType},
                               {"fb_content_id", contentId},
                               {"fb_currency", currency}};
    // The currency is passed twice, as an argument of the purchase and as "fb_currency" in its
    // parameters.
    AppEventsSdk::LogPurchase(static_cast<float>(price), currency, parameters);
}

void SDKManager::LogIAPEvent(const std::string& productId, const std::string& price,
                             const std::string& currency) {
    // The price stays the caller's string; nothing here parses or rounds it.
    AttributionSdk::TrackEvent("try_to_purchase",
                               {{"productId", productId}, {"price", price}, {"currency", currency}});
}

void SDKManager::LogAchievedStageEvent(const std::string& story) {
    EventParameters parameters{{"level", story}};
    (void)parameters;  // no service receives stage events
}

}  // namespace game
