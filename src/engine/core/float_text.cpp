#include "engine/core/float_text.hpp"

#include <fast_float/fast_float.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace engine {

namespace {

// Reads like ParseFloat without its range check; fast_float reads correctly rounded and knows
// no locale. It returns 0 or infinity where std::from_chars reports the number out of range.
bool ReadFloat(std::string_view text, float& value) {
    const char* first = text.data();
    const char* last = first + text.size();
    auto [end, error] = fast_float::from_chars(first, last, value, fast_float::chars_format::general);
    return !text.empty() && error == std::errc() && end == last;
}

// The decimal digits "d.ddd" of `value` with `precision` significant ones and the exponent of
// the first, correctly rounded: "%.*e" split into its parts.
struct Decimal {
    uint64_t digits = 0;  // precision digits, the first non-zero
    int exponent = 0;
};

Decimal Round(double magnitude, int precision) {
    char buffer[48];
    std::snprintf(buffer, sizeof buffer, "%.*e", precision - 1, magnitude);
    Decimal d;
    const char* p = buffer;
    for (; *p && *p != 'e'; ++p)
        if (*p >= '0' && *p <= '9') d.digits = d.digits * 10 + uint64_t(*p - '0');
    d.exponent = std::atoi(p + 1);
    return d;
}

std::string Digits(uint64_t digits) {
    std::string s = std::to_string(digits);
    while (s.size() > 1 && s.back() == '0')
        s.pop_back();
    return s;
}

std::string Scientific(const std::string& digits, int exponent) {
    char e[16];
    std::snprintf(e, sizeof e, "e%c%02d", exponent < 0 ? '-' : '+', std::abs(exponent));
    return digits.substr(0, 1) + (digits.size() > 1 ? "." + digits.substr(1) : "") + e;
}

bool ReadsBack(const Decimal& d, float magnitude) {
    float back = 0;
    return ReadFloat(Scientific(Digits(d.digits), d.exponent), back) && back == magnitude;
}

}  // namespace

std::optional<float> ParseFloat(std::string_view text) {
    float value = 0;
    if (!ReadFloat(text, value) || !std::isfinite(value)) return std::nullopt;
    if (value == 0) {
        // Zero only when the digits are all zeros; anything else underflowed.
        for (char c : text) {
            if (c == 'e' || c == 'E') break;
            if (c >= '1' && c <= '9') return std::nullopt;
        }
    }
    return value;
}

std::string FloatText(float value) {
    if (std::isnan(value)) return std::signbit(value) ? "-nan" : "nan";
    const std::string sign = std::signbit(value) ? "-" : "";
    if (std::isinf(value)) return sign + "inf";
    const float magnitude = std::fabs(value);
    if (magnitude == 0) return sign + "0";

    // The fewest significant digits that read back as the value. The nearest decimal of that
    // many digits is the one, except just above a power of two, where the value's lower
    // neighbour is closer than its upper one and the decimal above may read back when the
    // nearest (below) does not.
    Decimal d;
    for (int precision = 1; precision <= 9; ++precision) {
        d = Round(magnitude, precision);
        if (ReadsBack(d, magnitude)) break;
        Decimal up = d;
        up.digits += 1;
        uint64_t limit = 1;
        for (int i = 0; i < precision; ++i)
            limit *= 10;
        if (up.digits == limit) {
            up.digits /= 10;
            up.exponent += 1;
        }
        if (ReadsBack(up, magnitude)) {
            d = up;
            break;
        }
    }
    const std::string digits = Digits(d.digits);
    const int n = int(digits.size()), e = d.exponent;

    // Plain digits when they are no longer than the exponent form (as std::to_chars chooses).
    const int scientificLength = n + (n > 1 ? 1 : 0) + 4;
    const int fixedLength = e >= n - 1 ? e + 1 : e >= 0 ? n + 1 : n + 1 - e;
    if (fixedLength > scientificLength) return sign + Scientific(digits, e);
    if (e >= n - 1) {
        // A whole number: all its digits, exact (std::to_chars writes 123456792, not 123456790).
        char buffer[48];
        std::snprintf(buffer, sizeof buffer, "%.0f", double(magnitude));
        return sign + buffer;
    }
    if (e >= 0) return sign + digits.substr(0, size_t(e) + 1) + "." + digits.substr(size_t(e) + 1);
    return sign + "0." + std::string(size_t(-e - 1), '0') + digits;
}

}  // namespace engine
