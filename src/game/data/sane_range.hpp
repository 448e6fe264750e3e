#pragma once
// The range a configured number must lie in for play to work.

namespace game {

/// The values a configured number may take for play to work, both ends included. Each reader's
/// range stands beside the field it reads; the content check (at start and in check-content)
/// holds every configured number to it.
struct SaneRange {
    float lowest, highest;
    /// False for NaN.
    constexpr bool Holds(float value) const { return value >= lowest && value <= highest; }
};

}  // namespace game
