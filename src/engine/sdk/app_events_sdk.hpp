#pragma once
// Local stand-in for a social network's app-events SDK: initialise, activate the app, log events
// with parameters and an optional value to sum, log purchases. Accepted events go to SdkEventLog
// with "sdk" = "app_events".
//
// Initialisation completes asynchronously, as the real service's does: Init() only marks it
// pending, and Pump() completes it and calls the completion callbacks. The runtime calls Pump()
// once at the end of every frame, so an Init() during a frame completes at the end of that frame.
// Initialisation fails (the callback still runs, IsInitialized() stays false) when no event log is
// open. Events logged before initialisation has completed are refused with a warning and not
// written. Main thread only.

#include <functional>
#include <optional>
#include <string_view>

#include "engine/sdk/sdk_event_log.hpp"

namespace engine {

class AppEventsSdk {
  public:
    static constexpr const char* SDK_NAME = "app_events";
    static constexpr const char* ACTIVATE_APP_EVENT = "activate_app";
    static constexpr const char* PURCHASE_EVENT = "purchase";

    using InitCallback = std::function<void()>;

    /// Asks for initialisation; `onInitComplete` (may be empty) runs in the Pump() that completes it.
    static void Init(InitCallback onInitComplete = {});
    static bool IsInitialized();
    static bool IsInitPending();
    /// Completes a pending initialisation. Called by the runtime once at the end of every frame.
    static void Pump();

    /// Each returns true when the event was written, false when it was refused (see above).
    static bool ActivateApp();
    static bool LogAppEvent(std::string_view eventName, const EventParameters& parameters = {},
                            std::optional<float> valueToSum = std::nullopt);
    /// Written as the event "purchase" with "value" = amount and a top-level "currency".
    static bool LogPurchase(float amount, std::string_view currency, const EventParameters& parameters = {});

    /// Back to the state before any Init() (pending callbacks are dropped).
    static void Shutdown();
};

}  // namespace engine
