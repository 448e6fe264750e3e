#include "game/data/g.hpp"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "engine/core/random.hpp"
#include "game/data/data_center.hpp"
#include "game/data/game_data.hpp"

namespace game {

namespace {

/// `quotient` with exactly two decimals (halves round away from zero) and a unit letter.
std::string TwoDecimals(float quotient, char unit) {
    // A float times 100 is exact in a double, so a quotient that is exactly halfway between two
    // hundredths (1.125) rounds up as people expect rather than to even.
    long long hundredths = std::llround(static_cast<double>(quotient) * 100.0);
    char text[48];
    std::snprintf(text, sizeof text, "%lld.%02lld%c", hundredths / 100, std::llabs(hundredths % 100), unit);
    return text;
}

}  // namespace

DataCenter& G::dc() {
    static DataCenter center;
    return center;
}

std::string G::FormatNum(int num) {
    if (num > 1000000000) return TwoDecimals(static_cast<float>(num) / 1000000000.0f, 'B');
    if (num > 1000000) return TwoDecimals(static_cast<float>(num) / 1000000.0f, 'M');
    if (num > 1000) return TwoDecimals(static_cast<float>(num) / 1000.0f, 'K');
    return std::to_string(num);
}

engine::Color G::ColorFromString(const std::string& colorS) {
    // Only the first three pieces are read; a missing or non-numeric piece reads as 0 (check-content
    // reports such colours).
    std::vector<std::string> pieces = SplitText(colorS, ',');
    float rgb[3] = {0, 0, 0};
    for (size_t i = 0; i < 3 && i < pieces.size(); ++i)
        rgb[i] = ParseDecimalFloat(pieces[i]).value_or(0.0f);
    return {rgb[0], rgb[1], rgb[2], 1.0f};
}

bool G::Guess(float probability) {
    return engine::Random::value() > 1.0f - probability;
}

}  // namespace game
