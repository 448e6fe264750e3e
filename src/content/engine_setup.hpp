#pragma once
// Puts the engine's frame systems in place for the game (tweens, panels, physics, fluid, audio,
// analytics pump) and undoes it at shutdown. The program and the whole-level tests share it, so
// tests run the same frame as the game.

#include <filesystem>

namespace content {

struct EngineSetup {
    /// Headless runs record sounds instead of playing them.
    bool headless = true;
    /// Where the analytics event log lives (empty: no event log).
    std::filesystem::path saveDir;
};

/// Installs every engine system; idempotent.
void InstallEngine(const EngineSetup& setup);
/// Closes the audio device, the event log and the controllers.
void ShutdownEngine();

}  // namespace content
