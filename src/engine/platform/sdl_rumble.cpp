/*
 * Turns haptic pulses into controller rumble: Install hooks a lambda into Haptics, the lambda
 * calls Play, and Play asks AttachedController for a device before sending it the shape for that
 * strength. The open handle in controller_ is kept from pulse to pulse.
 */
#include "engine/platform/sdl_rumble.hpp"

#include <SDL2/SDL.h>

#include <string>

#include "engine/core/log.hpp"

namespace engine {

std::unique_ptr<SdlRumble> SdlRumble::Install() {
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) {
        Log::Debug(std::string("haptics: no game controllers: ") + SDL_GetError());
        return nullptr;
    }
    std::unique_ptr<SdlRumble> rumble(new SdlRumble());
    // The sink holds a bare pointer to this object, which the caller owns, so the destructor
    // clears the sink before it closes anything.
    Haptics::SetSink([r = rumble.get()](HapticStrength strength) { r->Play(strength); });
    return rumble;
}

SdlRumble::~SdlRumble() {
    Haptics::SetSink({});
    if (controller_) SDL_GameControllerClose(controller_);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

// The first attached controller, opened on demand so that one plugged in later is found too.
SDL_GameController* SdlRumble::AttachedController() {
    if (controller_ && SDL_GameControllerGetAttached(controller_)) return controller_;
    // The handle of an unplugged controller is still owned here and must be closed before the
    // search overwrites it.
    if (controller_) SDL_GameControllerClose(controller_);
    controller_ = nullptr;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (!SDL_IsGameController(i)) continue;
        controller_ = SDL_GameControllerOpen(i);
        if (controller_) break;
    }
    return controller_;
}

void SdlRumble::Play(HapticStrength strength) {
    SDL_GameController* controller = AttachedController();
    if (!controller) return;
    RumbleShape shape = Haptics::RumbleFor(strength);
    if (SDL_GameControllerRumble(controller, shape.lowFrequency, shape.highFrequency, shape.durationMs) != 0)
        Log::Debug(std::string("haptics: controller cannot rumble: ") + SDL_GetError());
}

}  // namespace engine
