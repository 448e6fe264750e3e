/*
 * Turns haptic pulses into browser vibration: InstallWebHaptics registers a sink that has
 * VibrateMillis choose a duration from the pulse's strength and passes it to the page's script.
 */
#include "app/web_haptics.hpp"

#include <emscripten/emscripten.h>

#include "engine/haptics/haptics.hpp"

namespace {
// clang-format off
EM_JS(void, page_vibrate, (int millis), {
    if (navigator.vibrate) navigator.vibrate(millis);
});
// clang-format on
}  // namespace

namespace app {

int VibrateMillis(int strength) {
    switch (static_cast<engine::HapticStrength>(strength)) {
        case engine::HapticStrength::Light:
            return 12;
        case engine::HapticStrength::Medium:
            return 25;
        case engine::HapticStrength::Heavy:
            return 45;
    }
    // Reached when the number matches no strength: zero milliseconds, so no buzz.
    return 0;
}

void InstallWebHaptics() {
    engine::Haptics::SetSink(
        [](engine::HapticStrength strength) { page_vibrate(VibrateMillis(static_cast<int>(strength))); });
}

}  // namespace app
