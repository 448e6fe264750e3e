/*
 * Checks the range ends of Random and that a seed repeats its draws.
 */
#include <gtest/gtest.h>

#include <set>

#include "engine/core/random.hpp"

using namespace engine;

TEST(RandomTest, IntegerRangeExcludesItsUpperEnd) {
    Random::InitState(7);
    std::set<int> seen;
    // With 2000 draws over three values, missing one of them by chance is practically impossible.
    for (int i = 0; i < 2000; ++i)
        seen.insert(Random::Range(0, 3));
    EXPECT_EQ(seen, (std::set<int>{0, 1, 2}));
    // An empty or reversed range gives its first argument.
    EXPECT_EQ(Random::Range(5, 5), 5);
    EXPECT_EQ(Random::Range(5, 2), 5);
}

TEST(RandomTest, FloatRangeStaysInsideBothEnds) {
    Random::InitState(11);
    for (int i = 0; i < 10000; ++i) {
        float v = Random::Range(-2.0f, 3.0f);
        EXPECT_GE(v, -2.0f);
        EXPECT_LE(v, 3.0f);
    }
}

TEST(RandomTest, SameSeedSameDraws) {
    Random::InitState(42);
    int a = Random::Range(0, 1000000);
    float b = Random::value();
    Random::InitState(42);
    EXPECT_EQ(Random::Range(0, 1000000), a);
    EXPECT_EQ(Random::value(), b);
}
