/*
 * Checks the float and text conversions against fixed tables, against each other and, where
 * available, against the standard library. FloatText has to write the shortest text that
 * ParseFloat turns back into the same float, and ParseFloat has to refuse a text it cannot read in
 * full as a finite number. Results are compared by their bits, and the random inputs use fixed
 * seeds, so a failure comes back on the next run.
 */
#include <gtest/gtest.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "engine/core/float_text.hpp"

using engine::FloatText;
using engine::ParseFloat;

namespace {

// Copies the bytes, because reading a uint32_t through a float pointer is undefined behaviour.
float FromBits(uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

// Comparing bits tells -0 from 0, which == takes for equal.
uint32_t Bits(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, sizeof bits);
    return bits;
}

struct ParseCase {
    const char* text;
    // Empty when ParseFloat has to refuse the text.
    std::optional<float> expected;
};

}  // namespace

TEST(FloatText, ReadsDecimalsAndRefusesEverythingElse) {
    const float tiny = std::numeric_limits<float>::denorm_min();
    // A written zero such as "0e-999999" is fine, but a nonzero text that rounds to zero is
    // refused. "1e-45" rounds to the smallest float, about 1.4e-45, while "7e-46" lies just under
    // half of it and would become 0.
    const ParseCase cases[] = {
        {"0.35", 0.35f},
        {"-2", -2.0f},
        {"1E5", 1e5f},
        {"1.5e-3", 1.5e-3f},
        {".5", 0.5f},
        {"5.", 5.0f},
        {"-.5", -0.5f},
        {"00012", 12.0f},
        {"-0", -0.0f},
        {"0e-999999", 0.0f},
        {"1e-45", tiny},
        {"1.17549435e-38", 1.17549435e-38f},
        {"3.4028235e38", std::numeric_limits<float>::max()},
        {"123456789012345678901234567890", 1.23456789e29f},
        {"", std::nullopt},
        {"-", std::nullopt},
        {".", std::nullopt},
        {".e5", std::nullopt},
        {"e5", std::nullopt},
        {"+1", std::nullopt},
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
        {"1e", std::nullopt},
        {"1e+", std::nullopt},
        {"1,5", std::nullopt},
        {"0x10", std::nullopt},
        {"inf", std::nullopt},
        {"-infinity", std::nullopt},
        {"nan", std::nullopt},
        {"1e50", std::nullopt},          // overflows
        {"3.4028236e38", std::nullopt},  // rounds up to infinity
        {"7e-46", std::nullopt},         // underflows to zero
        {"1e-50", std::nullopt},
    };
    for (const ParseCase& c : cases) {
        std::optional<float> got = ParseFloat(c.text);
        ASSERT_EQ(got.has_value(), c.expected.has_value()) << '"' << c.text << '"';
        if (got) {
            EXPECT_EQ(Bits(*got), Bits(*c.expected)) << '"' << c.text << '"';
        }
    }
}

TEST(FloatText, WritesTheShortestTextThatReadsBack) {
    // The shorter of plain and exponent form wins, and plain wins a tie: 100000 takes six
    // characters against five for "1e+05", but "0.001" is as short as "1e-03". Infinity and NaN
    // get a text too, though ParseFloat refuses it.
    const std::pair<float, const char*> cases[] = {
        {0.8f, "0.8"},
        {1.0f, "1"},
        {0.35f, "0.35"},
        {-0.35f, "-0.35"},
        {0.0f, "0"},
        {-0.0f, "-0"},
        {100000.0f, "1e+05"},
        {12345.0f, "12345"},
        {0.0001f, "1e-04"},
        {0.001f, "0.001"},
        {16777216.0f, "16777216"},
        {123456792.0f, "123456792"},
        {3e7f, "3e+07"},
        {std::numeric_limits<float>::max(), "3.4028235e+38"},
        {std::numeric_limits<float>::denorm_min(), "1e-45"},
        {std::numeric_limits<float>::infinity(), "inf"},
        {-std::numeric_limits<float>::infinity(), "-inf"},
        {std::numeric_limits<float>::quiet_NaN(), "nan"},
    };
    for (const auto& [value, text] : cases)
        EXPECT_EQ(FloatText(value), text) << Bits(value);
}

TEST(FloatText, EveryFloatTextReadsBackToTheSameBits) {
    std::mt19937 random(20261225);
    std::vector<float> values;
    // From the smallest float, 2^-149, to the largest power of two, 2^127. Among normal floats,
    // the neighbour below a power of two is half as far away as the one above, which is where a
    // shortest text easily goes wrong.
    for (int exponent = -149; exponent <= 127; ++exponent)  // powers of two: uneven neighbours
        values.push_back(std::ldexp(1.0f, exponent));
    for (int i = 0; i < 200000; ++i) {
        // Random bits spread over all exponents, where random values in a range would crowd near
        // its top. Infinities and NaNs are left out, as they have no text to read back.
        const float f = FromBits(random());
        if (std::isfinite(f)) values.push_back(f);
    }
    for (float f : values) {
        const std::string text = FloatText(f);
        const std::optional<float> back = ParseFloat(text);
        ASSERT_TRUE(back) << text;
        ASSERT_EQ(Bits(*back), Bits(f)) << text;
    }
}

#if defined(__cpp_lib_to_chars) && __cpp_lib_to_chars >= 201611L
// Where the standard library has float conversions, ours agree with them to the bit and the
// character, so texts read and written before keep their meaning.
TEST(FloatText, AgreesWithTheStandardLibrary) {
    std::mt19937 random(7);
    std::vector<float> values;
    for (int exponent = -149; exponent <= 127; ++exponent)
        values.push_back(std::ldexp(1.0f, exponent));
    for (int i = 0; i < 200000; ++i) {
        const float f = FromBits(random());
        if (std::isfinite(f)) values.push_back(f);
    }
    for (float f : values) {
        char buffer[64];
        auto written = std::to_chars(buffer, buffer + sizeof buffer, f);
        // to_chars writes no terminating zero, so its end pointer gives the length.
        ASSERT_EQ(FloatText(f), std::string(buffer, written.ptr)) << Bits(f);
    }

    // Texts of every shape: formatted floats at every precision, and random digit strings.
    std::vector<std::string> texts;
    for (size_t i = 0; i < 20000; ++i) {
        const float f = values[i * 7 % values.size()];
        char buffer[80];
        const char* formats[] = {"%.*g", "%.*e", "%.*f"};
        // The longest text, a 39-digit float with a sign, a point and 11 decimals, takes 52
        // characters and fits the buffer.
        std::snprintf(buffer, sizeof buffer, formats[i % 3], int(i % 12), double(f));
        texts.push_back(buffer);
    }
    const char alphabet[] = "0123456789.eE-+";
    for (int i = 0; i < 50000; ++i) {
        std::string s;
        const int length = int(random() % 12) + 1;
        for (int k = 0; k < length; ++k)
            s += alphabet[random() % (sizeof alphabet - 1)];
        texts.push_back(s);
    }
    for (const std::string& text : texts) {
        float expected = 0;
        auto [end, error] =
            std::from_chars(text.data(), text.data() + text.size(), expected, std::chars_format::general);
        // from_chars is content with a readable beginning: of "1e" it takes the "1" and stops. It
        // also accepts inf and nan. Demanding the full length and a finite value makes its answer
        // comparable with ParseFloat's.
        const bool readable = !text.empty() && error == std::errc() && end == text.data() + text.size() &&
                              std::isfinite(expected);
        const std::optional<float> got = ParseFloat(text);
        ASSERT_EQ(got.has_value(), readable) << '"' << text << '"';
        if (got) {
            ASSERT_EQ(Bits(*got), Bits(expected)) << '"' << text << '"';
        }
    }
}
#endif
