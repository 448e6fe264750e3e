#pragma once
// Local stand-in for an install-attribution SDK: developer key, app identifier, initialisation
// and events with parameters. Accepted events go to SdkEventLog with "sdk" = "attribution" and a
// top-level "app_id".
//
// The developer key is a secret: it is kept in memory only and never written to the log, the
// event file or anywhere else; log lines say at most "attribution key set (N chars)" or
// "no attribution key". Main thread only.

#include <string>
#include <string_view>

#include "engine/sdk/sdk_event_log.hpp"

namespace engine {

/// The attribution values that come from the settings (the environment), not from the code.
struct AttributionSettings {
    static constexpr const char* KEY_VARIABLE = "FROSTMILL_ATTRIBUTION_KEY";
    static constexpr const char* RECEIVER_VARIABLE = "FROSTMILL_ATTRIBUTION_RECEIVER";

    std::string developerKey;      // secret; empty when unset
    std::string callbackReceiver;  // name of the object that receives callbacks; empty when unset

    static AttributionSettings FromEnvironment();
};

class AttributionSdk {
  public:
    static constexpr const char* SDK_NAME = "attribution";
    /// The form the service gives its developer keys.
    static constexpr size_t DEVELOPER_KEY_LENGTH = 22;

    static void SetDeveloperKey(std::string_view developerKey);
    static void SetAppId(std::string_view appId);
    /// Starts the SDK with this key (replacing a key set before) and callback receiver. Fails,
    /// with an error line, when no app id was set or no event log is open. A missing or
    /// ill-formed key is reported by a warning; events are still recorded locally.
    static bool Init(std::string_view developerKey, std::string_view callbackReceiver);
    static bool IsInitialized();

    /// Writes the event; refused with a warning before Init() has succeeded.
    static bool TrackEvent(std::string_view eventName, const EventParameters& parameters = {});

    static const std::string& AppId();
    static const std::string& CallbackReceiver();
    static bool HasDeveloperKey();

    /// Forgets the key (overwriting it), the app id and the started state.
    static void Shutdown();
};

}  // namespace engine
