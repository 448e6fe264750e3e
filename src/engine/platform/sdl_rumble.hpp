#pragma once
// The window host's haptic sink: pulses play on the rumble motors of the first attached game
// controller (Haptics::RumbleFor gives each strength's shape). It opens SDL's game-controller
// subsystem while it lives, finds a controller plugged in later on the next pulse, and installs
// itself as Haptics' sink until it goes.

#include <memory>

#include "engine/haptics/haptics.hpp"

struct _SDL_GameController;

namespace engine {

class SdlRumble {
  public:
    /// Opens the controller subsystem and installs the sink; nullptr (logged at debug level) when
    /// SDL has no controller support here, and pulses are then only recorded.
    static std::unique_ptr<SdlRumble> Install();
    ~SdlRumble();
    SdlRumble(const SdlRumble&) = delete;
    SdlRumble& operator=(const SdlRumble&) = delete;

    void Play(HapticStrength strength);

  private:
    SdlRumble() = default;
    _SDL_GameController* AttachedController();

    _SDL_GameController* controller_ = nullptr;
};

}  // namespace engine
