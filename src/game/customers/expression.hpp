#pragma once

namespace game {

/// A customer's expression; also indexes the mood bubble's pictures.
enum class Expression : int { Sad = 0, Idle = 1, Happy = 2, Wink = 3, Shock = 4, Angery = 5 };

}  // namespace game
