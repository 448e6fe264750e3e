#pragma once

namespace game {

/// Sound effects that come in several takes; a request plays one of them at random.
enum class AudioEffectGroup {
    Freezing = 0,  // freezing1, freezing2, freezing3
    Squeeze = 1,   // squeeze1 … squeeze5
    Steam = 2,     // steam1, steam2
};

}  // namespace game
