/*
 * Startup and shutdown as a pair of calls: the first chooses the sound backend, gives haptics its
 * clock and may open the event log, the second closes the log, haptics and audio.
 */
#include "content/engine_setup.hpp"

#include "engine/audio/audio.hpp"
#include "engine/core/log.hpp"
#include "engine/core/runtime.hpp"
#include "engine/core/time.hpp"
#include "engine/fluid/fluid.hpp"
#include "engine/gui/gui.hpp"
#include "engine/haptics/haptics.hpp"
#include "engine/physics/physics.hpp"
#include "engine/sdk/app_events_sdk.hpp"
#include "engine/sdk/sdk_event_log.hpp"
#include "engine/tween/tweens.hpp"

namespace content {

void InstallEngine(const EngineSetup& setup) {
    engine::Tweens::Install();
    engine::Gui::Install();
    engine::Physics::Install();
    engine::Fluid::Install();
    engine::Audio::Install();
    // A headless run never tries the mixer; otherwise a false result from it falls back to the
    // recorder.
    if (setup.headless || !engine::Audio::UseSdlMixer()) engine::Audio::UseRecorder();
    engine::Haptics::SetClock([] { return engine::Time::timeAsDouble(); });
    if (!setup.saveDir.empty()) {
        std::string error;
        // A log that cannot be opened costs only a warning.
        if (!engine::SdkEventLog::Open(setup.saveDir, &error)) engine::Log::Warn(error);
    }
}

void ShutdownEngine() {
    engine::AppEventsSdk::Shutdown();
    engine::SdkEventLog::Close();
    engine::Haptics::Shutdown();
    engine::Audio::Shutdown();
}

}  // namespace content
