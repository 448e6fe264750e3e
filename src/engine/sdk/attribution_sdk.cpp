/*
 * Keeps the key, app id, callback receiver and started flag in one process-wide state and hands
 * accepted events to SdkEventLog. The app id must be set and the event log opened before Init,
 * which otherwise leaves the SDK stopped. TrackEvent checks only the started flag, so a log closed
 * later is caught by Append instead.
 */
#include "engine/sdk/attribution_sdk.hpp"

#include <algorithm>
#include <cctype>
#include <cstdlib>

#include "engine/core/log.hpp"

namespace engine {

namespace {

struct AttributionState {
    std::string developerKey;
    std::string appId;
    std::string callbackReceiver;
    bool initialized = false;
};

AttributionState& State() {
    static AttributionState state;
    return state;
}

// getenv returns null for an unset variable, and a string must not be built from null. Unset and
// empty variables therefore look the same to the caller.
std::string Env(const char* name) {
    const char* value = std::getenv(name);
    return value ? std::string(value) : std::string();
}

void Wipe(std::string& secret) {
    std::fill(secret.begin(), secret.end(), '\0');
    secret.clear();
}

// Describes the key without revealing any of it.
void ReportKey(const std::string& key) {
    if (key.empty()) {
        Log::Warn("attribution SDK: no attribution key; events are recorded locally only");
        return;
    }
    // The lambda takes unsigned char because isalnum is undefined for negative char values. A key
    // of 22 letters and digits passes; one of 21, or one with a hyphen, only draws the warning.
    bool wellFormed = key.size() == AttributionSdk::DEVELOPER_KEY_LENGTH &&
                      std::all_of(key.begin(), key.end(), [](unsigned char c) { return std::isalnum(c); });
    if (wellFormed)
        Log::Info(Str("attribution SDK: attribution key set (", key.size(), " chars)"));
    else
        Log::Warn(Str("attribution SDK: attribution key set (", key.size(), " chars) but it is not ",
                      AttributionSdk::DEVELOPER_KEY_LENGTH, " letters and digits"));
}

}  // namespace

AttributionSettings AttributionSettings::FromEnvironment() {
    return {Env(KEY_VARIABLE), Env(RECEIVER_VARIABLE)};
}

void AttributionSdk::SetDeveloperKey(std::string_view developerKey) {
    Wipe(State().developerKey);
    State().developerKey = developerKey;
}

void AttributionSdk::SetAppId(std::string_view appId) {
    State().appId = appId;
}

bool AttributionSdk::Init(std::string_view developerKey, std::string_view callbackReceiver) {
    SetDeveloperKey(developerKey);
    State().callbackReceiver = callbackReceiver;
    // Cleared before the checks, so an Init that fails also stops an SDK that was running. The new
    // key and receiver stay stored even then.
    State().initialized = false;
    ReportKey(State().developerKey);
    if (State().appId.empty()) {
        Log::Error("attribution SDK: not started: no app id set");
        return false;
    }
    if (!SdkEventLog::IsOpen()) {
        Log::Error("attribution SDK: not started: no event log is open");
        return false;
    }
    if (callbackReceiver.empty()) Log::Warn("attribution SDK: no callback receiver named");
    State().initialized = true;
    Log::Info("attribution SDK: started for " + State().appId + ", callbacks to '" +
              State().callbackReceiver + "'");
    return true;
}

bool AttributionSdk::IsInitialized() {
    return State().initialized;
}

bool AttributionSdk::TrackEvent(std::string_view eventName, const EventParameters& parameters) {
    if (!State().initialized) {
        Log::Warn(Str("attribution SDK: event '", eventName, "' refused: the SDK is not started"));
        return false;
    }
    // The one-pair list becomes a JSON object, which Append places at the top level of the line.
    // Append can still refuse the event, so a started SDK may return false here.
    return SdkEventLog::Append(SDK_NAME, eventName, parameters, std::nullopt, {{"app_id", State().appId}});
}

const std::string& AttributionSdk::AppId() {
    return State().appId;
}
const std::string& AttributionSdk::CallbackReceiver() {
    return State().callbackReceiver;
}
bool AttributionSdk::HasDeveloperKey() {
    return !State().developerKey.empty();
}

void AttributionSdk::Shutdown() {
    Wipe(State().developerKey);
    State() = {};
}

}  // namespace engine
