#pragma once
// Starts the two analytics SDKs and sends their events. Event names and parameter keys are the
// services' wire values.

#include <string>

namespace game {

class SDKManager {
  public:
    static constexpr const char* APP_ID = "com.quillmoor.frostmill";

    /// Starts the app-events SDK (activation is reported once it has initialised).
    static void AppEventsInit();
    /// Completion of the app-events SDK's initialisation.
    static void InitCallback();
    /// Starts the attribution SDK with the developer key and callback receiver from the settings.
    static void AttributionInit();

    /// "fb_mobile_level_achieved" with "fb_level"; sent only once the app-events SDK is initialised.
    static void LogAchievedLevelEvent(const std::string& level);
    static void LogCompletedRegistrationEvent(const std::string& registrationMethod);
    static void LogCompletedTutorialEvent(const std::string& contentId, bool success);
    static void LogUnlockedAchievementEvent(const std::string& description);
    static void LogInitiatedCheckoutEvent(const std::string& contentId, const std::string& contentType,
                                          int numItems, bool paymentInfoAvailable,
                                          const std::string& currency, double totalPrice);
    static void LogPurchasedEvent(int numItems, const std::string& contentType, const std::string& contentId,
                                  const std::string& currency, double price);
    /// Attribution SDK event "try_to_purchase".
    static void LogIAPEvent(const std::string& productId, const std::string& price,
                            const std::string& currency);
    /// Builds the stage parameters and sends nothing: no service takes this event.
    static void LogAchievedStageEvent(const std::string& story);
};

}  // namespace game
