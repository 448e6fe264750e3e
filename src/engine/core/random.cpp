/*
 * Draws all its random numbers from one process-wide Mersenne Twister, so each draw, including
 * those made through generator(), advances the sequence the others see.
 */
#include "engine/core/random.hpp"

namespace engine {

namespace {
uint64_t gSeed = 20261223;
std::mt19937_64& Gen() {
    static std::mt19937_64 g(gSeed);
    return g;
}
// value() draws one of 2^24 + 1 equally spaced points of [0, 1], so 0 and 1 are both possible.
constexpr uint64_t STEPS = 1u << 24;
}  // namespace

void Random::InitState(uint64_t seed) {
    gSeed = seed;
    Gen().seed(seed);
}

uint64_t Random::seed() {
    return gSeed;
}
std::mt19937_64& Random::generator() {
    return Gen();
}

int Random::Range(int a, int b) {
    if (b <= a) return a;
    // Subtracting in 64 bits avoids int overflow: from -2147483648 to 2147483647 the span is
    // 4294967295.
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(b) - a);
    std::uniform_int_distribution<uint64_t> d(0, span - 1);
    return static_cast<int>(a + static_cast<int64_t>(d(Gen())));
}

float Random::value() {
    std::uniform_int_distribution<uint64_t> d(0, STEPS);
    return static_cast<float>(static_cast<double>(d(Gen())) / static_cast<double>(STEPS));
}

float Random::Range(float a, float b) {
    float v = value();
    // Returning the ends directly keeps them exact, free of rounding in the formula below.
    if (v <= 0.0f) return a;
    if (v >= 1.0f) return b;
    return a + (b - a) * v;
}

}  // namespace engine
