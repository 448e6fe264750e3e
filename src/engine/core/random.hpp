#pragma once
// The one seedable random generator of the game.

#include <cstdint>
#include <random>

namespace engine {

class Random {
  public:
    static void InitState(uint64_t seed);
    static uint64_t seed();
    /// An integer in [minInclusive, maxExclusive); returns minInclusive when the range is empty.
    static int Range(int minInclusive, int maxExclusive);
    /// A float in [minInclusive, maxInclusive]; both ends can come up.
    static float Range(float minInclusive, float maxInclusive);
    /// A float in [0, 1], both ends included.
    static float value();
    static std::mt19937_64& generator();
};

}  // namespace engine
