/*
 * Appends app events to the SdkEventLog once an initialisation has gone through, and refuses them
 * with a warning before that. Init only queues a request; the next Pump settles it and runs the
 * callbacks, so nothing is logged until Pump has been called. One AppEventsState is shared by all
 * calls without a lock, so they belong on one thread.
 */
#include "engine/sdk/app_events_sdk.hpp"

#include <utility>
#include <vector>

#include "engine/core/log.hpp"

namespace engine {

namespace {

struct AppEventsState {
    bool initialized = false;
    std::vector<AppEventsSdk::InitCallback> pending;  // non-empty only while an Init() waits
    bool initPending = false;
};

AppEventsState& State() {
    static AppEventsState state;
    return state;
}

bool ReadyFor(std::string_view event) {
    if (State().initialized) return true;
    Log::Warn(Str("app-events SDK: event '", event, "' refused: the SDK is not initialised"));
    return false;
}

}  // namespace

void AppEventsSdk::Init(InitCallback onInitComplete) {
    State().initPending = true;
    State().pending.push_back(std::move(onInitComplete));
}

bool AppEventsSdk::IsInitialized() {
    return State().initialized;
}
bool AppEventsSdk::IsInitPending() {
    return State().initPending;
}

void AppEventsSdk::Pump() {
    if (!State().initPending) return;
    State().initPending = false;
    // Each settled request checks the log afresh, so an Init made while the log is closed also
    // ends an earlier initialised state.
    State().initialized = SdkEventLog::IsOpen();
    if (State().initialized)
        Log::Info("app-events SDK: initialised, events go to " + SdkEventLog::Path().string());
    else
        Log::Warn("app-events SDK: initialisation failed: no event log is open");
    // Callbacks may call Init() again; that request waits for the next Pump().
    std::vector<InitCallback> callbacks = std::exchange(State().pending, {});
    // Callbacks run after a failure too and must ask IsInitialized for the outcome. Two Init calls
    // before one Pump give one check and two callbacks, in order.
    for (auto& callback : callbacks)
        if (callback) callback();
}

bool AppEventsSdk::ActivateApp() {
    if (!ReadyFor(ACTIVATE_APP_EVENT)) return false;
    return SdkEventLog::Append(SDK_NAME, ACTIVATE_APP_EVENT, {}, std::nullopt);
}

bool AppEventsSdk::LogAppEvent(std::string_view eventName, const EventParameters& parameters,
                               std::optional<float> valueToSum) {
    if (!ReadyFor(eventName)) return false;
    std::optional<double> value;
    if (valueToSum) value = *valueToSum;
    return SdkEventLog::Append(SDK_NAME, eventName, parameters, value);
}

bool AppEventsSdk::LogPurchase(float amount, std::string_view currency, const EventParameters& parameters) {
    if (!ReadyFor(PURCHASE_EVENT)) return false;
    if (currency.empty()) {
        Log::Error("app-events SDK: purchase refused: no currency given");
        return false;
    }
    return SdkEventLog::Append(SDK_NAME, PURCHASE_EVENT, parameters, static_cast<double>(amount),
                               {{"currency", currency}});
}

void AppEventsSdk::Shutdown() {
    // Callbacks still waiting for a Pump are dropped without being run.
    State() = {};
}

}  // namespace engine
