/*
 * Writes the engine's global time scale, so the latest call wins.
 */
#include "game/effects/slowmo_toggler.hpp"

#include "engine/core/time.hpp"

namespace game {

void SlowmoToggler::Slowmo(bool slowmo) {
    engine::Time::SetTimeScale(slowmo ? SLOW_TIME_SCALE : NORMAL_TIME_SCALE);
}

}  // namespace game
