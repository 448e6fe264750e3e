#pragma once
// Haptics in the page: every delivered pulse vibrates the phone through navigator.vibrate where the
// browser has it (Haptics itself reads the "Haptic" setting first, as on the desktop).

namespace app {

/// Milliseconds of vibration for a pulse of each strength: light, medium, heavy.
int VibrateMillis(int strength);
void InstallWebHaptics();

}  // namespace app
