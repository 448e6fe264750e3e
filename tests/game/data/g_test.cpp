/*
 * Pins the number, colour and chance helpers of G. The chance tests seed the random generator
 * first, so a rerun draws the same numbers and their counts do not vary.
 */
#include <gtest/gtest.h>

#include <climits>

#include "engine/core/random.hpp"
#include "game/data/g.hpp"

using game::G;

TEST(GFormatNum, BoundsAndUnits) {
    struct Case {
        int num;
        const char* text;
    };
    // A unit starts just above its threshold: 1000 stays plain and 1001 becomes 1.00K, 1000000 is
    // still 1000.00K and 1000001 is 1.00M. Negative numbers get no unit, down to INT_MIN.
    const Case cases[] = {{0, "0"},
                          {999, "999"},
                          {1000, "1000"},
                          {1001, "1.00K"},
                          {1125, "1.13K"},
                          {1500, "1.50K"},
                          {1000000, "1000.00K"},
                          {1000001, "1.00M"},
                          {2500000, "2.50M"},
                          {1000000000, "1000.00M"},
                          {1000000001, "1.00B"},
                          {INT_MAX, "2.15B"},
                          {-1, "-1"},
                          {-5000, "-5000"},
                          {INT_MIN, "-2147483648"}};
    for (const Case& c : cases)
        EXPECT_EQ(G::FormatNum(c.num), c.text) << c.num;
}

TEST(GColorFromString, ThreeNumbersAlphaOne) {
    EXPECT_EQ(G::ColorFromString("0.2,0.4,0.6"), engine::Color(0.2f, 0.4f, 0.6f, 1));
    // The fourth number is dropped: 0.3 is given, yet alpha stays 1.
    EXPECT_EQ(G::ColorFromString("1,0.5,0,0.3"), engine::Color(1, 0.5f, 0, 1));
    EXPECT_EQ(G::ColorFromString(" 1, 0 ,1"), engine::Color(1, 0, 1, 1));
    // A broken colour does not crash: missing or non-numeric pieces read as 0.
    EXPECT_EQ(G::ColorFromString("1,x"), engine::Color(1, 0, 0, 1));
    EXPECT_EQ(G::ColorFromString(""), engine::Color(0, 0, 0, 1));
}

TEST(GGuess, ZeroNeverOneAlways) {
    engine::Random::InitState(7);
    int zeroHits = 0, oneHits = 0;
    for (int i = 0; i < 5000; ++i) {
        zeroHits += G::Guess(0.0f);
        oneHits += G::Guess(1.0f);
    }
    EXPECT_EQ(zeroHits, 0);
    EXPECT_EQ(oneHits, 5000);
}

TEST(GGuess, HalfIsRoughlyFair) {
    engine::Random::InitState(11);
    int hits = 0;
    for (int i = 0; i < 10000; ++i)
        hits += G::Guess(0.5f);
    // The margin is six standard deviations: sqrt(10000 * 0.5 * 0.5) is 50.
    EXPECT_NEAR(hits, 5000, 300);
}
